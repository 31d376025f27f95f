// The demo game played from the title screen through its story by nem-run with a recorded input
// script; a few pictures of the run are pinned by hashes of their decoded pixels, so that a
// change of the PNG library or its compression does not touch them.
//
// The reference pictures lie next to the hashes in tests/e2e/ (TIME.png), for review. After an
// intended change of what the demo shows, rewrite both with
//   make golden
// (it runs NEM_UPDATE_GOLDEN=1 build/tests/nem_scenario_tests --gtest_filter='DemoGame.*'), look
// at the new tests/e2e/*.png and commit them with tests/e2e/golden.txt.
//
// Every test plays its own copy of the demo in a temporary folder, so that what one run writes
// into the game folder (saves, settings) never reaches another run or the built demo.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/mode_parts.h"
#include "core/modes.h"
#include "graphics/image_png.h"
#include "support/headless_test.h"

namespace nem {
namespace {

namespace fs = std::filesystem;

// Each time shows another picture: the title, the fireworks, the room in grey, and, in the
// screen effects after the story, a character sliding through falling snow.
const char* const kShotTimes[] = {"2000", "4500", "6500", "8500"};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<Bitmap32> ReadPng(const fs::path& path) {
  const std::string bytes = Slurp(path);
  auto picture = DecodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (!picture) return std::nullopt;
  return std::move(*picture);
}

// FNV-1a (64 bits) over the size and the pixels, each pixel as its blue, green, red and alpha bytes.
std::string PixelHash(const Bitmap32& picture) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto add = [&](uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
      h ^= (word >> shift) & 0xFF;
      h *= 0x100000001b3ull;
    }
  };
  add(static_cast<uint32_t>(picture.width));
  add(static_cast<uint32_t>(picture.height));
  for (uint32_t pixel : picture.pixels) add(pixel);
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// How many pixels two pictures of the same size differ in (all of them when the sizes differ).
size_t DifferentPixels(const Bitmap32& a, const Bitmap32& b) {
  if (a.width != b.width || a.height != b.height) return std::max(a.pixels.size(), b.pixels.size());
  size_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

class DemoGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(built / "nem")) GTEST_SKIP() << "the demo game is not built";
    fs::copy(built, game, fs::copy_options::recursive);
  }
  // Runs nem-run on the copy; `extra` holds further options.
  void Play(const std::string& extra) {
    const std::string command =
        (build / "bin/nem-run").string() + " '" + game.string() + "' " + extra + " > /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  }

  const fs::path build = NEM_BINARY_DIR;
  const fs::path built = build / "demo";
  test::TempDir scratch;
  const fs::path game = fs::path(scratch.path()) / "demo";
  const fs::path shots = fs::path(scratch.path()) / "shots";
};

TEST_F(DemoGame, PlaysFromTheTitleThroughTheStoryAsRecorded) {
  fs::create_directories(shots);
  std::string options = "--until 12000 --input '" + std::string(NEM_SOURCE_DIR) +
                        "/demo/play.input' --log '" + (shots / "log.jsonl").string() + "'";
  for (const char* t : kShotTimes)
    options += std::string(" --shot ") + t + "='" + (shots / t).string() + ".png'";
  ASSERT_NO_FATAL_FAILURE(Play(options));

  // No script error or missing picture on the way.
  const std::string log = Slurp(shots / "log.jsonl");
  EXPECT_EQ(log.find("\"msgbox\""), std::string::npos) << log;

  std::map<std::string, Bitmap32> now;
  std::map<std::string, std::string> now_hash;
  for (const char* t : kShotTimes) {
    auto picture = ReadPng(shots / (std::string(t) + ".png"));
    ASSERT_TRUE(picture) << "no readable shot at " << t << " ms";
    now_hash[t] = PixelHash(*picture);
    now[t] = std::move(*picture);
  }
  // Two shots of one picture pin nothing the first does not.
  std::set<std::string> distinct;
  for (const auto& [t, h] : now_hash)
    EXPECT_TRUE(distinct.insert(h).second) << "the shot at " << t << " ms repeats another";

  const fs::path references = fs::path(NEM_SOURCE_DIR) / "tests/e2e";
  const fs::path golden_file = references / "golden.txt";
  if (std::getenv("NEM_UPDATE_GOLDEN")) {
    for (const fs::directory_entry& e : fs::directory_iterator(references))
      if (e.path().extension() == ".png") fs::remove(e.path());
    std::ofstream o(golden_file);
    for (const auto& [t, h] : now_hash) {
      o << t << " " << h << "\n";
      fs::copy_file(shots / (t + ".png"), references / (t + ".png"));
    }
    GTEST_SKIP() << "rewrote " << golden_file << " and the pictures beside it";
  }

  std::map<std::string, std::string> golden;
  {
    std::ifstream in(golden_file);
    std::string time, hash;
    while (in >> time >> hash) golden[time] = hash;
  }
  EXPECT_EQ(golden.size(), std::size(kShotTimes)) << "golden.txt lists other times than the test takes";
  // Failed pictures are kept for review outside the temporary folder.
  const fs::path kept = build / "demo-golden";
  for (const auto& [t, h] : now_hash) {
    const fs::path reference_png = references / (t + ".png");
    auto reference = ReadPng(reference_png);
    ASSERT_TRUE(reference) << "no reference picture " << reference_png;
    EXPECT_EQ(PixelHash(*reference), golden[t]) << reference_png << " is not the picture golden.txt pins";
    if (golden[t] == h) continue;
    fs::create_directories(kept);
    fs::copy_file(shots / (t + ".png"), kept / (t + ".png"), fs::copy_options::overwrite_existing);
    ADD_FAILURE() << "the picture at " << t << " ms changed in " << DifferentPixels(now[t], *reference)
                  << " pixels: compare " << (kept / (t + ".png")) << " with " << reference_png;
  }
}

// A press and release that both fall between two frames (a touchpad tap) still press the button.
TEST_F(DemoGame, AQuickTapOnTheStartButtonStartsTheStory) {
  fs::create_directories(shots);
  {
    std::ofstream input(shots / "tap.input");
    input << "0 key LCtrl down\n20 key LCtrl up\n30 key Space down\n36 key Space up\n2500 move 1050 "
             "168\n3000 down left\n3000 up left\n";
  }
  ASSERT_NO_FATAL_FAILURE(Play("--until 4500 --input '" + (shots / "tap.input").string() + "' --shot 2900='" +
                               (shots / "title.png").string() + "' --shot 4500='" +
                               (shots / "after.png").string() + "'"));
  auto title = ReadPng(shots / "title.png"), after = ReadPng(shots / "after.png");
  ASSERT_TRUE(title && after);
  EXPECT_NE(PixelHash(*title), PixelHash(*after)) << "the tap was lost: still on the title";
}

// Left alone, the maker's logo opens the game: its first picture faded in and held while the
// brand call speaks, and the title after the second.
TEST_F(DemoGame, TheLogoOpensTheGame) {
  fs::create_directories(shots);
  ASSERT_NO_FATAL_FAILURE(Play("--until 7000 --log '" + (shots / "log.jsonl").string() + "' --shot 1200='" +
                               (shots / "logo.png").string() + "'"));
  auto logo = ReadPng(shots / "logo.png");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->pixels[10], 0xFFFFFFFFu) << "the logo's white ground";
  const std::string log = Slurp(shots / "log.jsonl");
  const size_t enter = log.find(R"("ev":"mode","name":"CBlandLogo","op":"enter")");
  const size_t leave = log.find(R"("ev":"mode","name":"CBlandLogo","op":"leave","result":0)");
  EXPECT_NE(enter, std::string::npos) << log;
  EXPECT_NE(leave, std::string::npos) << log;
}

// Each yes/no box of the demo over its title screen, pinned like the story's pictures (in
// tests/e2e/yn/, rewritten by `make golden`). The box is asked once the title shows and is left
// up until the run's time limit ends it.
TEST_F(DemoGame, YesNoBoxesAsDrawn) {
  fs::create_directories(shots);
  const fs::path references = fs::path(NEM_SOURCE_DIR) / "tests/e2e/yn";
  const bool update = std::getenv("NEM_UPDATE_GOLDEN") != nullptr;
  std::map<std::string, std::string> golden;
  {
    std::ifstream in(references / "golden.txt");
    std::string kind, hash;
    while (in >> kind >> hash) golden[kind] = hash;
  }
  std::ofstream rewrite;
  if (update) {
    fs::create_directories(references);
    rewrite.open(references / "golden.txt");
  }
  // Without the opening movie the title comes at once (the player's warning box says it is
  // missing).
  fs::remove(game / "movie/opening.mpg");
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    const std::string name = std::to_string(kind);
    auto options = test::GameOptions((game / "nem").parent_path().string(), "", 3000);
    options.program_path = (game / "nem").string();
    options.shots = {{2700, (shots / (name + ".png")).string()}};
    platform::headless::HeadlessPlatform platform(options);
    EngineParts parts;
    AddModeParts(parts);
    CAppBase app(platform, std::move(parts));
    ASSERT_TRUE(app.Startup());
    CNemBase& nem = app.nem();
    while (platform.now() < 2000 && nem.PumpMessage()) {
      nem.DispatchInput();
      nem.FrameStep();
    }
    EXPECT_EQ(nem.modes.Run(ModeId::kMsg, kind), -1);  // ended by the time limit
    platform.Finish();
    auto picture = ReadPng(shots / (name + ".png"));
    ASSERT_TRUE(picture) << "no shot of box " << kind;
    const std::string hash = PixelHash(*picture);
    if (update) {
      rewrite << name << " " << hash << "\n";
      fs::copy_file(shots / (name + ".png"), references / (name + ".png"),
                    fs::copy_options::overwrite_existing);
      continue;
    }
    EXPECT_EQ(hash, golden[name]) << "box " << kind << " changed: compare " << (shots / (name + ".png"))
                                  << " with " << (references / (name + ".png"));
    if (hash != golden[name]) {
      fs::create_directories(build / "demo-golden");
      fs::copy_file(shots / (name + ".png"), build / "demo-golden" / ("yn" + name + ".png"),
                    fs::copy_options::overwrite_existing);
    }
  }
  if (update) GTEST_SKIP() << "rewrote " << (references / "golden.txt") << " and the pictures beside it";
}

}  // namespace
}  // namespace nem
