// The demo game played from the title screen through its story by nem-run with a recorded input
// script; a few pictures of the run are pinned by hashes of their pixels.
//
// After an intended change of what the demo shows, rewrite the hashes with
//   NEM_UPDATE_GOLDEN=1 build/tests/nem_scenario_tests --gtest_filter='DemoGame.*'
// and review the pictures it leaves in build/demo-golden/ before committing tests/e2e/golden.txt.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace nem {
namespace {

namespace fs = std::filesystem;

const char* const kShotTimes[] = {"2000", "4500", "6500", "8500", "11000"};

std::string Fnv1a64(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs in the built demo game; each test writes its pictures into its own folder.
class DemoGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(game / "nem")) GTEST_SKIP() << "the demo game is not built";
  }
  fs::path Output(const char* name) const {
    fs::create_directories(build / name);
    return build / name;
  }
  const fs::path build = NEM_BINARY_DIR;
  const fs::path game = build / "demo";
};

TEST_F(DemoGame, PlaysFromTheTitleThroughTheStoryAsRecorded) {
  const fs::path out = Output("demo-golden");

  std::string command = (build / "bin/nem-run").string() + " '" + game.string() +
                        "' --until 12000 --input '" + std::string(NEM_SOURCE_DIR) +
                        "/demo/play.input' --log '" + (out / "log.jsonl").string() + "'";
  for (const char* t : kShotTimes)
    command += std::string(" --shot ") + t + "='" + (out / (std::string(t) + ".png")).string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

  // No script error or missing picture on the way.
  const std::string log = Slurp(out / "log.jsonl");
  EXPECT_EQ(log.find("\"msgbox\""), std::string::npos) << log;

  const fs::path golden_file = fs::path(NEM_SOURCE_DIR) / "tests/e2e/golden.txt";
  std::map<std::string, std::string> golden;
  {
    std::ifstream in(golden_file);
    std::string time, hash;
    while (in >> time >> hash) golden[time] = hash;
  }
  std::map<std::string, std::string> now;
  for (const char* t : kShotTimes) now[t] = Fnv1a64(Slurp(out / (std::string(t) + ".png")));

  if (std::getenv("NEM_UPDATE_GOLDEN")) {
    std::ofstream o(golden_file);
    for (const auto& [t, h] : now) o << t << " " << h << "\n";
    GTEST_SKIP() << "rewrote " << golden_file;
  }
  for (const auto& [t, h] : now) {
    EXPECT_EQ(golden[t], h) << "the picture at " << t << " ms changed: see " << (out / (t + ".png"));
  }
}

// A press and release that both fall between two frames (a touchpad tap) still press the button.
TEST_F(DemoGame, AQuickTapOnTheStartButtonStartsTheStory) {
  const fs::path out = Output("demo-tap");
  {
    std::ofstream input(out / "tap.input");
    input << "2500 move 1050 168\n3000 down left\n3000 up left\n";
  }
  const std::string command = (build / "bin/nem-run").string() + " '" + game.string() +
                              "' --until 4500 --input '" + (out / "tap.input").string() + "' --shot 2900='" +
                              (out / "title.png").string() + "' --shot 4500='" +
                              (out / "after.png").string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  EXPECT_NE(Slurp(out / "title.png"), Slurp(out / "after.png")) << "the tap was lost: still on the title";
}

}  // namespace
}  // namespace nem
