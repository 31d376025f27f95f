// The demo's music room and ending list, opened from the title screen by nem-run with the real
// sound part: continuous play going on to the next track at the end of one, the title's music
// stopped in the room and played again after it, and the endings the story reaches shown in the
// list, kept from one game to the next in the global-variable file.
//
// The reference pictures are tests/e2e/music/room.png and endings.png. After an intended change
// of what the screens show, rewrite them with
//   NEM_UPDATE_GOLDEN=1 build/tests/nem_scenario_tests --gtest_filter='DemoRooms.*'
// and look at them before committing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/image_png.h"
#include "screens/end_layout.h"
#include "support/demo_copy.h"
#include "support/headless_test.h"

namespace nem {
namespace {

namespace fs = std::filesystem;

std::vector<nlohmann::json> Records(const fs::path& log, const std::string& event) {
  std::vector<nlohmann::json> found;
  std::istringstream lines(test::ReadFile(log));
  for (std::string line; std::getline(lines, line);) {
    auto r = nlohmann::json::parse(line, nullptr, false);
    if (!r.is_discarded() && r["ev"] == event) found.push_back(std::move(r));
  }
  return found;
}

// The logo and the opening movie cut short, as in the recorded run; the title is up at 2000.
const char* const kToTitle =
    "1900 key Space down\n1902 key Space up\n1950 key Space down\n1952 key Space up\n";

class DemoRooms : public test::DemoTest {
 protected:
  void Play(const std::string& name, const std::string& input, uint32_t until, const std::string& shots) {
    const fs::path input_file = folder / (name + ".input");
    std::ofstream(input_file) << input;
    ASSERT_TRUE(RunGame("--until " + std::to_string(until) + " --input '" + input_file.string() +
                        "' --log '" + Log(name).string() + "' " + shots));
  }
  fs::path Log(const std::string& name) const { return folder / (name + ".jsonl"); }
  fs::path Shot(const std::string& name) const { return folder / (name + ".png"); }

  // The shot against tests/e2e/music/NAME.png, pixel for pixel (or rewrites the reference).
  void ExpectGolden(const fs::path& shot, const std::string& name) {
    const fs::path reference = fs::path(NEM_SOURCE_DIR) / "tests/e2e/music" / (name + ".png");
    if (std::getenv("NEM_UPDATE_GOLDEN")) {
      fs::create_directories(reference.parent_path());
      fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
      return;
    }
    auto now = test::ReadPng(shot), want = test::ReadPng(reference);
    ASSERT_TRUE(now) << "no shot " << shot;
    ASSERT_TRUE(want) << "no reference picture " << reference;
    ASSERT_EQ(now->width, want->width);
    ASSERT_EQ(now->height, want->height);
    size_t different = 0;
    for (size_t i = 0; i < now->pixels.size(); ++i) different += now->pixels[i] != want->pixels[i];
    if (different == 0) return;
    const fs::path kept = build / "demo-golden" / ("music-" + name + ".png");
    fs::create_directories(kept.parent_path());
    fs::copy_file(shot, kept, fs::copy_options::overwrite_existing);
    ADD_FAILURE() << name << " changed in " << different << " pixels: compare " << kept << " with "
                  << reference;
  }
};

TEST_F(DemoRooms, MusicRoomPlaysOnAndGivesTheTitleItsMusicBack) {
  // The music button; continuous play; track 7 (18 s); the pointer on track 5; back at 24 s, after
  // track 7 has ended and track 8 begun.
  const std::string input =
      std::string(kToTitle) +
      "2500 move 1000 160\n3000 click 1050 440\n4000 click 171 224\n4500 click 540 545\n"
      "6000 move 540 394\n24000 click 163 624\n";
  ASSERT_NO_FATAL_FAILURE(Play("room", input, 26000, "--shot 7000='" + Shot("room").string() + "'"));
  const auto modes = Records(Log("room"), "mode");
  ASSERT_GE(modes.size(), 2u);
  EXPECT_EQ(modes.back()["name"], "CBGMMode");
  EXPECT_EQ(modes.back()["result"], 0);
  // The music channel until the room has left (the end of the run stops it again).
  std::vector<std::string> music;
  for (const auto& r : Records(Log("room"), "sound"))
    if (r["ch"] == 0 && r["t"] <= modes.back()["t"])
      music.push_back(r["op"].get<std::string>() + " " + r["name"].get<std::string>());
  const std::vector<std::string> want{"play bgm01.ogg", "stop bgm01.ogg", "play bgm07.ogg", "end bgm07.ogg",
                                      "stop bgm07.ogg", "play bgm08.ogg", "stop bgm08.ogg", "play bgm01.ogg"};
  EXPECT_EQ(music, want);
  EXPECT_TRUE(Records(Log("room"), "msgbox").empty());
  ExpectGolden(Shot("room"), "room");
}

TEST_F(DemoRooms, TheEndingTheStoryReachedIsListedInThisGameAndTheNext) {
  // The recorded run takes the second way home (the station): its ending is the second row.
  std::string recorded = test::ReadFile(fs::path(NEM_SOURCE_DIR) / "demo/play.input");
  ASSERT_NO_FATAL_FAILURE(Play("story", recorded + "45000 click 1050 508\n50000 click 640 400\n", 52000,
                               "--shot 47000='" + Shot("story").string() + "'"));
  const auto modes = Records(Log("story"), "mode");
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.back()["name"], "CEndMode");
  EXPECT_EQ(modes.back()["op"], "leave");
  EXPECT_EQ(modes.back()["result"], 0);
  EXPECT_TRUE(Records(Log("story"), "msgbox").empty());
  ExpectGolden(Shot("story"), "endings");

  // A second game in the same folder takes the first way home (the river): its ending joins the
  // one the first game reached, which the global-variable file kept.
  const std::string choice_click = "18500 click 300 650";
  ASSERT_NE(recorded.find(choice_click), std::string::npos);
  recorded.replace(recorded.find(choice_click), choice_click.size(), "18500 click 300 615");
  ASSERT_NO_FATAL_FAILURE(Play("river", recorded + "45000 click 1050 508\n", 48000,
                               "--shot 47000='" + Shot("river").string() + "'"));
  auto first = test::ReadPng(Shot("story")), second = test::ReadPng(Shot("river"));
  ASSERT_TRUE(first && second);
  auto same_row = [&](const end_layout::Row& r) {
    for (int32_t y = r.y; y < r.y + r.height; ++y)
      for (int32_t x = r.x; x < r.x + r.width; ++x)
        if (first->pixels[static_cast<size_t>(y) * 1280 + x] !=
            second->pixels[static_cast<size_t>(y) * 1280 + x])
          return false;
    return true;
  };
  EXPECT_FALSE(same_row(end_layout::kRows[0])) << "Aoi's ending is now listed";
  for (size_t i = 1; i < end_layout::kRows.size(); ++i)
    EXPECT_TRUE(same_row(end_layout::kRows[i])) << "row " << i + 1;
  EXPECT_TRUE(same_row(end_layout::kHeading));
}

}  // namespace
}  // namespace nem
