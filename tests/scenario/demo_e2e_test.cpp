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

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/mode_parts.h"
#include "core/modes.h"
#include "graphics/image_png.h"
#include "support/demo_copy.h"
#include "support/engine_frames.h"
#include "support/headless_test.h"

namespace nem {
namespace {

namespace fs = std::filesystem;

// Each time shows another picture: the title, Aoi's line on the framed window with
// her name on the plate, Ren's question at its pause prompt in the window without a frame, the three choices,
// the last page with the auto button lit, the fireworks, and a rule wipe in falling snow among the screen
// effects that follow the story.
const char* const kShotTimes[] = {"2000", "6500", "12500", "18400", "22200", "24000", "30000"};

// The pages of the story's first scene as the printer stops at them: window, speaker, prompt and
// the start of the text.
struct ExpectedStop {
  int window;
  const char* speaker;
  const char* prompt;
  const char* text_start;
};
const ExpectedStop kStops[] = {
    {0, "", "pause", "　　　　　　　　～　夏の終わりの空　～"},
    {0, "葵", "page", "「ねえ、見て。あの雲、"},
    {1, "蓮", "page", "「本当だ。"},
    {1, "", "page", "川べりの細い道を歩きながら"},
    {1, "", "page", "土手から見下ろすと"},
    {1, "蓮", "pause", "「さて、この後どうする？」"},
    {1, "蓮", "page", "「駅前のたい焼き屋"},
    {1, "", "page", "二人は並んで"},
};

std::vector<std::string> Records(const std::string& log, const std::string& event) {
  std::vector<std::string> found;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find("\"ev\":\"" + event + "\"") != std::string::npos) found.push_back(line);
  return found;
}

// How many pixels two pictures of the same size differ in (all of them when the sizes differ).
size_t DifferentPixels(const Bitmap32& a, const Bitmap32& b) {
  if (a.width != b.width || a.height != b.height) return std::max(a.pixels.size(), b.pixels.size());
  size_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

class DemoGame : public test::DemoTest {
 protected:
  // Runs nem-run on the copy; `extra` holds further options.
  void Play(const std::string& extra) { ASSERT_TRUE(RunGame(extra)); }

  const fs::path shots = folder / "shots";
};

TEST_F(DemoGame, PlaysFromTheTitleThroughTheStoryAsRecorded) {
  fs::create_directories(shots);
  std::string options = "--until 31000 --input '" + std::string(NEM_SOURCE_DIR) +
                        "/demo/play.input' --log '" + (shots / "log.jsonl").string() + "'";
  for (const char* t : kShotTimes)
    options += std::string(" --shot ") + t + "='" + (shots / t).string() + ".png'";
  ASSERT_NO_FATAL_FAILURE(Play(options));

  // No script error or missing picture on the way.
  const std::string log = test::ReadFile(shots / "log.jsonl");
  EXPECT_EQ(log.find("\"msgbox\""), std::string::npos) << log;

  // The story's pages, in order, each once.
  // The auto button at the last page: auto mode goes on once, and the page advances by itself.
  const std::vector<std::string> autos = Records(log, "auto");
  ASSERT_EQ(autos.size(), 1u) << log;
  EXPECT_NE(autos[0].find("\"on\":true"), std::string::npos) << autos[0];
  EXPECT_TRUE(Records(log, "skip").empty()) << log;
  const std::vector<std::string> stops = Records(log, "text");
  ASSERT_EQ(stops.size(), std::size(kStops)) << log;
  for (size_t i = 0; i < stops.size(); ++i) {
    const ExpectedStop& e = kStops[i];
    const std::string& line = stops[i];
    EXPECT_NE(line.find("\"window\":" + std::to_string(e.window) + ","), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("\"speaker\":\"") + e.speaker + "\""), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("\"prompt\":\"") + e.prompt + "\""), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("\"text\":\"") + e.text_start), std::string::npos) << line;
  }

  std::map<std::string, Bitmap32> now;
  std::map<std::string, std::string> now_hash;
  for (const char* t : kShotTimes) {
    auto picture = test::ReadPng(shots / (std::string(t) + ".png"));
    ASSERT_TRUE(picture) << "no readable shot at " << t << " ms";
    now_hash[t] = test::PixelHash(*picture);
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
    auto reference = test::ReadPng(reference_png);
    ASSERT_TRUE(reference) << "no reference picture " << reference_png;
    EXPECT_EQ(test::PixelHash(*reference), golden[t])
        << reference_png << " is not the picture golden.txt pins";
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
  auto title = test::ReadPng(shots / "title.png"), after = test::ReadPng(shots / "after.png");
  ASSERT_TRUE(title && after);
  EXPECT_NE(test::PixelHash(*title), test::PixelHash(*after)) << "the tap was lost: still on the title";
}

// The recorded run with the click on the choices moved to each of the three: the choice record
// names the one taken, its branch's line follows, and every branch joins on the same line.
TEST_F(DemoGame, EachChoiceTakesItsOwnBranchAndAllJoin) {
  const std::string recorded = test::ReadFile(fs::path(NEM_SOURCE_DIR) / "demo/play.input");
  const std::string choice_click = "18500 click 300 650";
  ASSERT_NE(recorded.find(choice_click), std::string::npos) << "the recorded run no longer picks a choice";
  struct Case {
    int y;
    int chosen;
    const char* branch;
  };
  const Case cases[] = {{615, 0, "「じゃあ、もう少し川沿いを行こうか」"},
                        {650, 1, "「駅前のたい焼き屋、まだ開いてるかな」"},
                        {685, 2, "「そうだな。今日はまっすぐ帰ろう」"}};
  fs::create_directories(shots);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    std::string input = recorded;
    // Beside the window buttons that lie under the lower choices (x 240 ... 780 and from 900).
    input.replace(input.find(choice_click), choice_click.size(), "18500 click 840 " + std::to_string(c.y));
    const fs::path input_file = shots / ("choice" + std::to_string(c.chosen) + ".input");
    const fs::path log_file = shots / ("choice" + std::to_string(c.chosen) + ".jsonl");
    std::ofstream(input_file) << input;
    ASSERT_NO_FATAL_FAILURE(
        Play("--until 22500 --input '" + input_file.string() + "' --log '" + log_file.string() + "'"));
    const std::string log = test::ReadFile(log_file);
    const std::vector<std::string> choices = Records(log, "choice");
    ASSERT_EQ(choices.size(), 1u) << log;
    EXPECT_NE(
        choices[0].find("\"options\":[\"川沿いを歩く\",\"駅前の店に寄る\",\"まっすぐ帰る\"],\"chosen\":" +
                        std::to_string(c.chosen) + "}"),
        std::string::npos)
        << choices[0];
    const std::vector<std::string> stops = Records(log, "text");
    ASSERT_GE(stops.size(), 2u) << log;
    EXPECT_NE(stops[stops.size() - 2].find(std::string("\"text\":\"") + c.branch), std::string::npos)
        << stops[stops.size() - 2];
    EXPECT_NE(stops.back().find("\"text\":\"二人は並んで、夕焼けの道を歩き出した。\""), std::string::npos)
        << stops.back();
  }
}

// At the narration's page prompt the wheel opens the backlog over the picture, a second notch
// shows the page before, and turning back past the newest page closes it: the page is then shown
// exactly as before and the story goes on with the next click as recorded.
TEST_F(DemoGame, TheWheelOpensAndClosesTheBacklogOverTheWaitingPage) {
  std::string input = test::ReadFile(fs::path(NEM_SOURCE_DIR) / "demo/play.input");
  const std::string next_click = "10000 click 640 200";
  ASSERT_NE(input.find(next_click), std::string::npos);
  input.replace(input.find(next_click), next_click.size(),
                "9000 wheel 1\n9400 wheel 1\n9800 wheel -1\n9900 wheel -1\n" + next_click);
  fs::create_directories(shots);
  const fs::path input_file = shots / "backlog.input";
  std::ofstream(input_file) << input;
  std::string options =
      "--until 15000 --input '" + input_file.string() + "' --log '" + (shots / "log.jsonl").string() + "'";
  for (const char* t : {"8900", "9200", "9600", "9950"})
    options += std::string(" --shot ") + t + "='" + (shots / t).string() + ".png'";
  ASSERT_NO_FATAL_FAILURE(Play(options));
  std::map<std::string, std::string> hash;
  for (const char* t : {"8900", "9200", "9600", "9950"}) {
    auto picture = test::ReadPng(shots / (std::string(t) + ".png"));
    ASSERT_TRUE(picture) << t;
    hash[t] = test::PixelHash(*picture);
  }
  EXPECT_NE(hash["9200"], hash["8900"]) << "the backlog did not open";
  EXPECT_NE(hash["9600"], hash["9200"]) << "the second notch did not page back";
  EXPECT_EQ(hash["9950"], hash["8900"]) << "the page is not as it was once the backlog closed";
  // The wheel never advanced the story: the next page is still the one after the recorded click.
  const std::vector<std::string> stops = Records(test::ReadFile(shots / "log.jsonl"), "text");
  ASSERT_EQ(stops.size(), 6u);
  EXPECT_NE(stops[3].find("\"t\":8551,"), std::string::npos) << stops[3];
  EXPECT_NE(stops[4].find("\"t\":10050,"), std::string::npos) << stops[4];
}

// Holding Ctrl at a page prompt skips: the skip record goes on, the pages after it go by without
// a click (each still stops the printer once), and letting go ends the skip with its record.
TEST_F(DemoGame, HoldingCtrlSkipsThePagesUntilLetGo) {
  std::string input = test::ReadFile(fs::path(NEM_SOURCE_DIR) / "demo/play.input");
  const std::string from = "10000 click 640 200";
  ASSERT_NE(input.find(from), std::string::npos);
  // Skipping goes only through text read before (the first start's setting): the story is read
  // once to past the narration, which leaves its marks in the game's read-text file.
  fs::create_directories(shots);
  ASSERT_NO_FATAL_FAILURE(Play("--until 16000 --input '" +
                               (fs::path(NEM_SOURCE_DIR) / "demo/play.input").string() + "' --log '" +
                               (shots / "first.jsonl").string() + "'"));
  input = input.substr(0, input.find(from)) + "10000 key LCtrl down\n10600 key LCtrl up\n";
  const fs::path input_file = shots / "skip.input";
  std::ofstream(input_file) << input;
  ASSERT_NO_FATAL_FAILURE(Play("--until 12000 --input '" + input_file.string() + "' --log '" +
                               (shots / "log.jsonl").string() + "'"));
  const std::string log = test::ReadFile(shots / "log.jsonl");
  const std::vector<std::string> skips = Records(log, "skip");
  ASSERT_EQ(skips.size(), 2u) << log;
  EXPECT_NE(skips[0].find("\"on\":true"), std::string::npos) << skips[0];
  EXPECT_NE(skips[1].find("\"on\":false"), std::string::npos) << skips[1];
  // The narration's page came up while Ctrl was held, with no click.
  bool narration = false;
  for (const std::string& stop : Records(log, "text"))
    if (stop.find("川べりの細い道") != std::string::npos) narration = true;
  EXPECT_TRUE(narration) << log;
}

// The auto button clicked twice at the last page: auto mode goes on and off again, and the two
// records say so.
TEST_F(DemoGame, TheAutoButtonClickedTwiceLeavesAutoModeAsItWas) {
  std::string input = test::ReadFile(fs::path(NEM_SOURCE_DIR) / "demo/play.input");
  const std::string auto_click = "22000 click 1060 694";
  ASSERT_NE(input.find(auto_click), std::string::npos) << "the recorded run no longer clicks the auto button";
  input.replace(input.find(auto_click), auto_click.size(), auto_click + "\n22150 click 1060 694");
  fs::create_directories(shots);
  const fs::path input_file = shots / "auto_twice.input";
  std::ofstream(input_file) << input;
  ASSERT_NO_FATAL_FAILURE(Play("--until 26000 --input '" + input_file.string() + "' --log '" +
                               (shots / "log.jsonl").string() + "'"));
  const std::vector<std::string> autos = Records(test::ReadFile(shots / "log.jsonl"), "auto");
  ASSERT_EQ(autos.size(), 2u);
  EXPECT_NE(autos[0].find("\"on\":true"), std::string::npos) << autos[0];
  EXPECT_NE(autos[1].find("\"on\":false"), std::string::npos) << autos[1];
}

// Left alone, the maker's logo opens the game: its first picture faded in and held while the
// brand call speaks, and the title after the second.
TEST_F(DemoGame, TheLogoOpensTheGame) {
  fs::create_directories(shots);
  // The logo starts once the sound device has (1.9 s of virtual time).
  ASSERT_NO_FATAL_FAILURE(Play("--until 9000 --log '" + (shots / "log.jsonl").string() + "' --shot 3100='" +
                               (shots / "logo.png").string() + "'"));
  auto logo = test::ReadPng(shots / "logo.png");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->pixels[10], 0xFFFFFFFFu) << "the logo's white ground";
  const std::string log = test::ReadFile(shots / "log.jsonl");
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
  test::GoldenList golden(fs::path(NEM_SOURCE_DIR) / "tests/e2e/yn");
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
    test::RunFramesUntil(platform, nem, 2000);
    EXPECT_EQ(nem.modes.Run(ModeId::kMsg, kind), -1);  // ended by the time limit
    platform.Finish();
    auto picture = test::ReadPng(shots / (name + ".png"));
    ASSERT_TRUE(picture) << "no shot of box " << kind;
    const std::string hash = test::PixelHash(*picture);
    if (golden.update) {
      golden.rewrite << name << " " << hash << "\n";
      fs::copy_file(shots / (name + ".png"), golden.folder / (name + ".png"),
                    fs::copy_options::overwrite_existing);
      continue;
    }
    EXPECT_EQ(hash, golden.hashes[name])
        << "box " << kind << " changed: compare " << (shots / (name + ".png")) << " with "
        << (golden.folder / (name + ".png"));
    if (hash != golden.hashes[name]) {
      fs::create_directories(build / "demo-golden");
      fs::copy_file(shots / (name + ".png"), build / "demo-golden" / ("yn" + name + ".png"),
                    fs::copy_options::overwrite_existing);
    }
  }
  if (golden.update)
    GTEST_SKIP() << "rewrote " << (golden.folder / "golden.txt") << " and the pictures beside it";
}

}  // namespace
}  // namespace nem
