// The demo game saved at thirteen points of its story and effects scenes (demo/play.input's run),
// each loaded by a fresh start of the program: the picture after the load's fade is the one the
// save left, a save made right after the load writes the same file, and what the game does from
// there is what the run that never stopped did.
//
// How a point is played: the recorded run, saving at the point by window 0's quick-save button
// (where the framed window shows) or else by the quick-save command itself (what `float` 7 runs;
// the frameless window has no quick buttons and the scenes without a window none at all). The save
// folder as the save left it is kept (the rest of the run saves the quick slot again at the street
// scene). The fresh start gets that folder, goes to the title, and loads the quick slot as the
// load screen does; the player's input from the save on comes as long after the load as it came
// after the save.
//
// What the file does not hold, so what is not compared (and why):
// - The message font (`fnt`): the story sets it before its first page; the fresh run sets the
//   font of the point before it loads, as a game with one font would at its start.
// - The clock inside an animation: the page prompt's frames, Aoi's blink and Ren's waving keep
//   their frame index and pattern (the re-save after the load shows it), not the time within
//   the frame; their rectangles are left out of the picture comparison.
// - The raster wave's phase and the weather particles: raster state and type, weather state and
//   kind are held, the phase and the particle positions are not (the weather starts again from
//   its first placement); those two pictures are not compared at all.
// - The rest of a timed wait: the script goes on when the fade ends; at those points the times
//   are not compared, and the order is compared for the script and for each sound channel
//   apart (the voice and the music run on their own clocks).
// - A voice or effect playing at the save: the load starts again only the music and the ambient
//   sound, so that voice's end is not in the loaded run, and the speaker's mouth rests (its
//   lip-sync rectangle is left out).
// - Auto mode: a player setting of the system file, not of the slot; the point on the last page
//   saves before the auto button is clicked and the click comes after the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/game_parts.h"
#include "app/save_game.h"
#include "commands/quick_save.h"
#include "persist/save_slot.h"
#include "support/headless_test.h"
#include "text/text_system.h"

namespace nem {
namespace {

namespace fs = std::filesystem;
using Records = std::vector<nlohmann::ordered_json>;

constexpr int kWidth = 1280;

// One program on the headless platform, driven frame by frame.
class Program {
 public:
  Program(const std::string& game, const std::string& input, uint32_t until_ms)
      : platform_(test::GameOptions(game, input, until_ms)), app_(platform_, GameParts()) {
    started_ = app_.Startup();
  }
  ~Program() {
    if (started_) app_.ShutdownProgram();
  }
  bool started() const { return started_; }
  CNemBase& nem() { return app_.nem(); }
  uint64_t now() const { return platform_.now(); }
  std::vector<uint32_t> picture() const { return platform_.picture(); }
  Records records() const { return test::LogRecords(platform_); }
  // Frames until the clock reaches `t` (or the program ends).
  void RunTo(uint64_t t) {
    while (platform_.now() < t && nem().PumpMessage()) {
      nem().DispatchInput();
      nem().FrameStep();
    }
  }

 private:
  platform::headless::HeadlessPlatform platform_;
  CAppBase app_;
  bool started_ = false;
};

struct Event {
  uint32_t t;
  std::string what;
};

std::vector<Event> ParseInput(const std::string& script) {
  std::vector<Event> events;
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    events.push_back({static_cast<uint32_t>(std::stoul(line.substr(0, space))), line.substr(space + 1)});
  }
  return events;
}

std::string Script(const std::vector<Event>& events, uint32_t from, int64_t shift) {
  std::string out;
  for (const Event& e : events)
    if (e.t >= from) out += std::to_string(static_cast<int64_t>(e.t) + shift) + " " + e.what + "\n";
  return out;
}

struct Rect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive; empty: nothing
  bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

enum class Save { kButton, kCommand };
enum class Font { kNone, kStory, kTitleLine };

struct Point {
  const char* what;
  uint32_t at;  // when the save is made, in the time of the recorded run
  Save by;
  Font font;                 // the message font the story had set at the save
  std::vector<Rect> unheld;  // parts of the picture whose state the file does not hold
  bool timed_wait;           // a `wait` runs at the save
  bool snowing = false;
};

struct Outcome {
  Records after;                  // the records that follow the save (the load)
  std::vector<uint64_t> times;    // their times, normalised
  std::vector<uint32_t> picture;  // the picture saved (shown after the load's fade)
  int32_t weather = 0;            // the weather state in the file
  uint64_t at = 0;                // the save's (the load's) time
};

constexpr uint32_t kUntil = 34000;  // past the effects scene and the return to the title
constexpr uint32_t kLoadAt = 3000;  // the fresh run is at its title screen by then
constexpr uint32_t kResume = 1500;  // the player goes on this long after the load

const char kToTitle[] = "1900 key Space down\n1902 key Space up\n1950 key Space down\n1952 key Space up\n";

// The sounds playing at the end of `records`.
std::set<std::string> Playing(const Records& records) {
  std::set<std::string> playing;
  for (const auto& r : records) {
    if (r["ev"] != "sound") continue;
    if (r["op"] == "play") playing.insert(r["name"].get<std::string>());
    if (r["op"] == "stop" || r["op"] == "end") playing.erase(r["name"].get<std::string>());
  }
  return playing;
}

class SaveRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(built / "nem")) GTEST_SKIP() << "the demo game is not built";
    fs::copy(built, game, fs::copy_options::recursive);
    recorded = ParseInput(test::ReadFile(std::string(NEM_SOURCE_DIR) + "/demo/play.input"));
  }

  // The run that never stops, saving at the point; the save folder is kept as the save left it.
  Outcome Uninterrupted(const Point& point, std::vector<Event>& events) {
    events = recorded;
    if (point.by == Save::kButton) {
      // Window 0 stands at (40, 340); its quick-save button at (420, 338) inside it. The pointer
      // then goes back to the sky, so the button is drawn unlit in the picture.
      events.push_back({point.at, "click 510 694"});
      events.push_back({point.at + 100, "move 640 200"});
      std::stable_sort(events.begin(), events.end(),
                       [](const Event& a, const Event& b) { return a.t < b.t; });
    }
    Outcome out;
    Records before;
    {
      Program p(game, Script(events, 0, 0), kUntil);
      EXPECT_TRUE(p.started());
      p.RunTo(point.at);
      if (point.by == Save::kCommand) {
        EXPECT_EQ(QuickSave(p.nem()), 1);
      } else {
        p.RunTo(point.at + 300);
      }
      out.picture = p.picture();
      before = p.records();
      fs::remove_all(kept);
      fs::copy(fs::path(game) / "save", kept, fs::copy_options::recursive);
      p.RunTo(kUntil);
      const Records all = p.records();
      size_t i = 0;
      while (i < all.size() && !(all[i]["ev"] == "save" && all[i]["t"].get<uint64_t>() >= point.at)) ++i;
      EXPECT_LT(i, before.size()) << "no save at the point";
      if (i >= all.size()) return out;
      out.at = all[i]["t"].get<uint64_t>();
      before.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(i));
      const std::set<std::string> playing = Playing(before);
      for (size_t k = i + 1; k < all.size(); ++k) out.after.push_back(all[k]);
      // A voice or an effect playing at the save is not started again by the load (the file
      // holds the music and the ambient sound only): its end is not in the loaded run.
      std::erase_if(out.after, [&](const nlohmann::ordered_json& r) {
        return r["ev"] == "sound" && r["op"] != "play" && playing.contains(r["name"].get<std::string>()) &&
               r["name"] != "bgm02.ogg" && r["name"] != "env_wind.ogg";
      });
    }
    for (const auto& r : out.after) out.times.push_back(r["t"].get<uint64_t>());
    return out;
  }

  // A fresh start with the save folder the save left: to the title, the load of the quick slot,
  // then the player's input from the save on, as long after the load as it came after the save.
  Outcome Loaded(const Point& point, const std::vector<Event>& events, uint64_t saved_at) {
    fs::remove_all(fs::path(game) / "save");
    fs::copy(kept, fs::path(game) / "save", fs::copy_options::recursive);
    const int64_t shift = static_cast<int64_t>(kLoadAt + kResume) - static_cast<int64_t>(saved_at);
    Outcome out;
    Program p(game, kToTitle + Script(events, static_cast<uint32_t>(saved_at + 1), shift),
              static_cast<uint32_t>(kUntil + shift));
    EXPECT_TRUE(p.started());
    p.RunTo(kLoadAt);
    // The slot does not hold the message font: the story sets it before its first page, so a
    // game that loads sets it first, as a game with one font would at its start.
    auto* text = dynamic_cast<TextSystem*>(&p.nem().text);
    if (text && point.font == Font::kStory) text->Fnt(26, 0xFFFFFF, 2, 0x301808);
    if (text && point.font == Font::kTitleLine) text->Fnt(32, 0x80E0FF, 3, 0x402000);
    const size_t before = p.records().size();
    EXPECT_EQ(p.nem().LoadGame(kQuickSaveSlot, 0), 1);
    out.at = p.now();
    // Everything the file holds is back: a save made now writes the same bytes (but for the wait
    // state, which the fade holds at 1 until it gives the saved one back, and the voice).
    {
      const std::string bytes = test::ReadFile(kept + "/file101.dat");
      const auto file = DecodeSlot(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      EXPECT_TRUE(file.has_value());
      SaveSnapshot now = CaptureSnapshot(p.nem());
      if (file) {
        out.weather = file->looks.weather_state;
        EXPECT_EQ(now.wait_state, 1);
        now.wait_state = file->wait_state;
        now.text_continues = file->text_continues;
        // The load stops every sound and starts again only the music and the ambient sound.
        now.voice_or_effect = file->voice_or_effect;
        // An ambient sound stopped by `envoff` leaves its loop mode without a name in the file;
        // with no name there is nothing to start again.
        if (file->ambient.name.empty()) now.ambient = file->ambient;
        // The windows' opacity copy is the current setting after a load, not the file's.
        for (size_t i = 0; i < now.windows.size() && i < file->windows.size(); ++i)
          now.windows[i].opacity = file->windows[i].opacity;
        // A sprite without a picture comes back with animation position 0 (a position is kept
        // only within the picture's patterns).
        for (size_t i = 0; i < now.sprites.size() && i < file->sprites.size(); ++i)
          if (file->sprites[i].name.empty()) now.sprites[i].pattern = file->sprites[i].pattern;
      }
      const std::vector<uint8_t> again = EncodeSlot(now);
      EXPECT_EQ(std::string(again.begin(), again.end()), bytes) << "the state the file holds is restored";
    }
    // The load fade takes 500 ms; the first frames after it show the saved picture.
    p.RunTo(out.at + 520);
    out.picture = p.picture();
    p.RunTo(kUntil + shift);
    const Records all = p.records();
    size_t i = before;
    while (i < all.size() && all[i]["ev"] != "load") ++i;
    for (size_t k = i + 1; k < all.size(); ++k) {
      out.after.push_back(all[k]);
      out.times.push_back(static_cast<uint64_t>(all[k]["t"].get<int64_t>() - shift));
    }
    return out;
  }

  const fs::path built = fs::path(NEM_BINARY_DIR) / "demo";
  test::TempDir scratch;
  const std::string game = scratch / "demo";
  const std::string kept = scratch / "kept";
  std::vector<Event> recorded;
};

std::vector<std::string> WithoutTimes(const Records& records) {
  std::vector<std::string> out;
  for (nlohmann::ordered_json r : records) {
    r.erase("t");
    out.push_back(r.dump());
  }
  return out;
}

TEST_F(SaveRoundTrip, TenPointsOfTheDemo) {
  // Rectangles whose look depends on a clock the file does not keep (see the top of the file).
  constexpr Rect kPagePrompt{1160, 610, 1240, 690};  // the page prompt's animation
  constexpr Rect kAoiEyes{580, 240, 700, 290};       // Aoi's blink
  constexpr Rect kAoiMouth{615, 300, 665, 340};      // her lip sync (a voice is not played again)
  constexpr Rect kRen{900, 200, 1110, 680};          // Ren's waving pattern
  constexpr Rect kAll{0, 0, kWidth, 720};
  const Point points[] = {
      {"the title line at its pause", 4800, Save::kButton, Font::kTitleLine, {kAoiEyes}, false},
      {"Aoi's page at its prompt", 6000, Save::kButton, Font::kStory, {kPagePrompt, kAoiMouth}, false},
      {"Ren's page in the frameless window", 7800, Save::kCommand, Font::kStory, {kPagePrompt}, false},
      {"the first narration page", 9300, Save::kCommand, Font::kStory, {kPagePrompt}, false},
      {"the second narration page", 10800, Save::kCommand, Font::kStory, {kPagePrompt}, false},
      {"Ren's question at its pause", 12300, Save::kCommand, Font::kStory, {}, false},
      {"at the choice", 14000, Save::kCommand, Font::kStory, {}, false},
      {"after the choice", 19500, Save::kCommand, Font::kStory, {kPagePrompt}, false},
      {"the last page, before auto mode", 21500, Save::kCommand, Font::kStory, {kPagePrompt}, false},
      {"the street scene with its music, Ren waving", 23100, Save::kCommand, Font::kStory, {kRen}, true},
      {"the fireworks under the raster wave", 24000, Save::kCommand, Font::kStory, {kAll}, true},
      {"the effects scene in the snow", 29700, Save::kCommand, Font::kStory, {kAll}, true, true},
      {"the effects scene's last pause", 32450, Save::kCommand, Font::kStory, {}, true},
  };
  for (const Point& point : points) {
    SCOPED_TRACE(point.what);
    std::vector<Event> events;
    const Outcome saved = Uninterrupted(point, events);
    ASSERT_GT(saved.at, 0u);
    const Outcome loaded = Loaded(point, events, saved.at);
    EXPECT_EQ(loaded.weather, point.snowing ? 1 : 0) << "the weather is in the file";
    ASSERT_EQ(saved.picture.size(), loaded.picture.size());
    size_t diff = 0;
    Rect box{kWidth, 720, 0, 0};
    for (size_t i = 0; i < saved.picture.size(); ++i) {
      const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
      if (saved.picture[i] == loaded.picture[i] ||
          std::ranges::any_of(point.unheld, [&](const Rect& r) { return r.Holds(x, y); }))
        continue;
      ++diff;
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
    }
    EXPECT_EQ(diff, 0u) << "differing pixels in " << box.x0 << "," << box.y0 << " - " << box.x1 << ","
                        << box.y1;
    if (!point.timed_wait) {
      EXPECT_EQ(WithoutTimes(loaded.after), WithoutTimes(saved.after));
      // The player's input comes as long after the load as it came after the save, and so does
      // what it makes the game do, to within two frames (the frames fall differently in the
      // two runs).
      ASSERT_EQ(loaded.times.size(), saved.times.size());
      for (size_t i = 0; i < saved.times.size(); ++i)
        EXPECT_NEAR(static_cast<double>(loaded.times[i]), static_cast<double>(saved.times[i]), 34.0)
            << saved.after[i].dump();
    } else {
      // The rest of a timed wait is not in the file: the script goes on from the end of the
      // fade, while the music and a voice started since run on their own clocks. The script's
      // records go the same way in order, and so do the records of each sound channel.
      auto part = [](const Records& r, int channel) {
        Records out;
        for (const auto& x : r)
          if (channel < 0 ? x["ev"] != "sound" : x["ev"] == "sound" && x["ch"] == channel) out.push_back(x);
        return WithoutTimes(out);
      };
      for (int channel = -1; channel < 19; ++channel)
        EXPECT_EQ(part(loaded.after, channel), part(saved.after, channel)) << "channel " << channel;
    }
  }
}

}  // namespace
}  // namespace nem
