// The music room and the ending list in a running game on the headless platform: the play modes
// on a music channel simulated on the engine's clock, the game's music stopped and started again,
// keyboard navigation, the music switch, the endings read from the global variables, and missing
// pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/app_base.h"
#include "app/mode_parts.h"
#include "core/sound.h"
#include "graphics/image_png.h"
#include "persist/null_persist.h"
#include "platform/sjis.h"
#include "screens/bgm_layout.h"
#include "screens/end_layout.h"
#include "support/headless_test.h"
#include "support/test_pictures.h"

namespace nem {
namespace {

using platform::headless::HeadlessPlatform;
namespace bl = bgm_layout;
namespace el = end_layout;

// What happened on the music channel, with the engine's time.
struct MusicEvent {
  int64_t t;
  std::string what;  // "play NAME", "stop", "off", "end NAME"
};

struct MusicSetup {
  uint32_t length = 1000;         // every piece plays this long once
  int64_t switch_off_at = -1;     // the player's music switch goes off at this time
  std::set<std::string> missing;  // pieces that cannot start
};

// A music channel on the engine's clock: a piece started with mode 0 loops until told to play
// once, then ends at the end of its current pass; its end is seen through MusicPlaying.
class MusicSound final : public ISoundSystem {
 public:
  MusicSound(IEngineLoop& loop, const MusicSetup& setup, std::vector<MusicEvent>& events)
      : loop_(loop), setup_(setup), events_(events) {}
  bool Startup() override { return true; }
  void Shutdown() override {}
  void StopAll() override {}
  void StopChannel(int channel) override {
    if (channel != 0) return;
    Note("stop");
    music_.clear();
  }
  int VoiceLevel() const override { return 0; }
  void OnChannelEnded(int) override {}
  void StopForTitle() override {}
  bool PlaySound(int mode, std::string_view name, std::string_view kind, int) override {
    if (kind != "bgm") return false;
    Note("play " + std::string(name));
    music_.clear();
    if (!MusicSwitchOn() || setup_.missing.contains(std::string(name))) return false;
    music_ = name;
    start_ = loop_.Ticks();
    loop_on_ = mode == 0;
    end_ = start_ + setup_.length;
    return true;
  }
  bool PlayMusic(int mode, std::string_view name) override { return PlaySound(mode, name, "bgm", 0); }
  bool MusicOff(bool, uint32_t, bool) override {
    Note("off");
    music_.clear();
    return false;
  }
  bool MusicPlaying() const override {
    if (music_.empty()) return false;
    if (loop_on_ || loop_.Ticks() < end_) return true;
    Note("end " + music_);
    music_.clear();
    return false;
  }
  void SetMusicLoop(bool loop) override {
    if (loop_on_ && !loop) {
      // It plays out the pass it is in.
      const uint32_t passes = (loop_.Ticks() - start_) / setup_.length + 1;
      end_ = start_ + passes * setup_.length;
    }
    loop_on_ = loop;
  }
  bool MusicSwitchOn() const override {
    return setup_.switch_off_at < 0 || loop_.Ticks() < static_cast<uint32_t>(setup_.switch_off_at);
  }

 private:
  void Note(std::string what) const { events_.push_back({loop_.Ticks(), std::move(what)}); }

  IEngineLoop& loop_;
  const MusicSetup& setup_;
  std::vector<MusicEvent>& events_;
  mutable std::string music_;
  uint32_t start_ = 0, end_ = 0;
  bool loop_on_ = false;
};

// Sheets whose states differ in colour: normal dark, hover middle, pressed and fourth bright.
std::string Sheet(int32_t w, int32_t h, int32_t row) {
  return test::PictureRun32(w, h, [row](int32_t x, int32_t y) -> uint32_t {
    const uint32_t state = static_cast<uint32_t>(y / row);
    return 0x202020 * (state + 1) + static_cast<uint32_t>(x & 1);
  });
}

enum Missing { kNone, kBackground, kControls, kTitles, kTitlesWrongSize, kEndBackground };

void WritePictures(const test::TempDir& dir, Missing missing) {
  if (missing != kBackground) test::WriteFile(dir / "grp/bgmm_bk.bmp", test::Solid24(1280, 720, 0x203050));
  if (missing != kControls)
    test::WriteFile(dir / "grp/bgmm_cp.abm", Sheet(bl::kControlWidth, bl::kControlHeight, 56));
  if (missing != kTitles)
    test::WriteFile(dir / "grp/bgmm000.abm", missing == kTitlesWrongSize
                                                 ? Sheet(480, 300, 100)
                                                 : Sheet(bl::kTitleWidth, bl::kTitleHeight, 200));
  if (missing != kEndBackground) test::WriteFile(dir / "grp/endm_bk.bmp", test::Solid24(1280, 720, 0xF0E8F0));
}

struct Game {
  test::TempDir dir;
  MusicSetup setup;
  std::vector<MusicEvent> music;
  std::vector<nlohmann::ordered_json> records;
};

// `lines` run first (Shift-JIS written from UTF-8), then the screen opens; after it the `debug`
// box marks the script going on.
void Play(Game& game, const std::string& lines, int screen, const std::string& input, MusicSetup setup = {},
          Missing missing = kNone, std::vector<platform::headless::Shot> shots = {}, uint32_t until = 9000) {
  const std::string script = "::START\r\n%dbg = 1\r\n" + lines + "float(" + std::to_string(screen) +
                             ")\r\ndebug(\"after\")\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n";
  test::WriteFile(game.dir / "txt/START.TXT", Utf8ToSjis(script));
  WritePictures(game.dir, missing);
  auto options = test::GameOptions(game.dir.path(), input, until);
  options.shots = std::move(shots);
  HeadlessPlatform platform(options);
  EngineParts parts;
  AddModeParts(parts);
  game.setup = std::move(setup);
  parts.sound = [&game](const EngineServices& s) {
    return std::make_unique<MusicSound>(s.loop, game.setup, game.music);
  };
  CAppBase app(platform, std::move(parts));
  app.Main();
  game.records = test::LogRecords(platform);
}

std::vector<std::string> MusicLog(const Game& game) {
  std::vector<std::string> out;
  for (const MusicEvent& e : game.music) out.push_back(e.what);
  return out;
}

std::string Click(int64_t t, int element) {
  const ButtonRecord& r = bl::kRecords[static_cast<size_t>(element)];
  return std::to_string(t) + " click " + std::to_string(r.x + r.width / 2) + " " +
         std::to_string(r.y + r.height / 2) + "\n";
}
std::string Move(int64_t t, int element) {
  const ButtonRecord& r = bl::kRecords[static_cast<size_t>(element)];
  return std::to_string(t) + " move " + std::to_string(r.x + r.width / 2) + " " +
         std::to_string(r.y + r.height / 2) + "\n";
}
int Track(int k) {  // track 1-8 to its element
  return bl::kFirstTrack + k - 1;
}

const std::string kGameMusic = "bgmon(\"game\",0)\r\n";

TEST(MusicRoom, PlayModes) {
  struct Case {
    const char* name;
    std::string input;              // the back button is clicked at 6000
    std::vector<std::string> room;  // what the room did between stopping and restarting the game's music
    int64_t no_end_before = 0;
  };
  const Case cases[] = {
      {"one track: it plays once and stops", Click(1000, Track(3)), {"play bgm03", "end bgm03", "stop"}},
      {"continuous: each end starts the next, track 8 is followed by track 1",
       Click(1000, bl::kContinuous) + Click(1500, Track(7)),
       {"play bgm07", "end bgm07", "play bgm08", "end bgm08", "play bgm01", "end bgm01", "play bgm02",
        "end bgm02", "play bgm03"}},
      {"repeat: the track loops until repeat is pressed again, then plays out its pass",
       Click(1000, bl::kRepeat) + Click(1500, Track(2)) + Click(4200, bl::kRepeat),
       {"play bgm02", "end bgm02", "stop"},
       4200},
      {"stop ends the track at once", Click(1000, Track(5)) + Click(1300, bl::kStop), {"play bgm05", "stop"}},
      {"continuous pressed twice is play once again",
       Click(1000, bl::kContinuous) + Click(1300, bl::kContinuous) + Click(1500, Track(1)),
       {"play bgm01", "end bgm01", "stop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    Play(game, kGameMusic, 5, c.input + Click(6000, bl::kBack));
    const auto leaves = test::ModeLeaves(game.records, "CBGMMode");
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].second, 0);
    std::vector<std::string> want{"play game", "stop"};  // the game's music, stopped on entry
    want.insert(want.end(), c.room.begin(), c.room.end());
    // Leaving: the room's piece stops and is forgotten, the game's music plays again.
    for (const char* s : {"stop", "off", "play game"}) want.emplace_back(s);
    EXPECT_EQ(MusicLog(game), want);
    for (const MusicEvent& e : game.music)
      if (e.what.starts_with("end ")) {
        EXPECT_GE(e.t, c.no_end_before) << e.what;
      }
  }
}

TEST(MusicRoom, LeavingRestartsTheGamesMusicHoweverItEnds) {
  struct Case {
    const char* name;
    std::string lines, input;
    int result;
    std::vector<std::string> after_entry;  // after "stop" at entry
  };
  const Case cases[] = {
      {"cancel",
       kGameMusic,
       Click(1000, Track(4)) + "1500 press Space\n",
       0,
       {"play bgm04", "stop", "off", "play game"}},
      {"a close request",
       kGameMusic,
       Click(1000, Track(4)) + "1500 close\n",
       -1,
       {"play bgm04", "stop", "off", "play game"}},
      // Without music of its own the game gets none back; the room's piece is forgotten.
      {"no game music", "", Click(1000, Track(4)) + Click(1500, bl::kBack), 0, {"play bgm04", "stop", "off"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    Play(game, c.lines, 5, c.input);
    const auto leaves = test::ModeLeaves(game.records, "CBGMMode");
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].second, c.result);
    std::vector<std::string> want;
    if (!c.lines.empty()) want.push_back("play game");
    want.push_back("stop");
    want.insert(want.end(), c.after_entry.begin(), c.after_entry.end());
    EXPECT_EQ(MusicLog(game), want);
  }
}

TEST(MusicRoom, AChosenTrackStopsAtTheNextFrameWhileTheMusicSwitchIsOff) {
  Game game;
  MusicSetup setup;
  setup.switch_off_at = 0;
  Play(game, "", 5, Click(1000, bl::kContinuous) + Click(1500, Track(2)) + Click(3000, bl::kBack), setup);
  const std::vector<std::string> want{"stop", "play bgm02", "stop", "stop", "off"};
  EXPECT_EQ(MusicLog(game), want);
  // The stop follows the refused start within a frame or two.
  ASSERT_GE(game.music.size(), 3u);
  EXPECT_LE(game.music[2].t - game.music[1].t, 40);
}

TEST(MusicRoom, AMissingPieceDoesNotRunThroughTheOthers) {
  Game game;
  MusicSetup setup;
  setup.missing = {"bgm03"};
  Play(game, "", 5, Click(1000, bl::kContinuous) + Click(1500, Track(3)) + Click(3000, bl::kBack), setup);
  const std::vector<std::string> want{"stop", "play bgm03", "stop", "off"};
  EXPECT_EQ(MusicLog(game), want);
}

TEST(MusicRoom, KeysMoveThePointerByTheMap) {
  struct Case {
    const char* name;
    int from;           // the pointer is put on this element first (-1: away from all)
    std::string keys;   // pressed 300 ms apart, then Return
    std::string plays;  // the piece the room then starts ("" when it left)
  };
  const Case cases[] = {
      {"down from track 1 twice", Track(1), "Down Down", "bgm03"},
      {"down from track 8 stays", Track(8), "Down", "bgm08"},
      {"up from track 1 stays", Track(1), "Up", "bgm01"},
      {"up from track 6", Track(6), "Up", "bgm05"},
      {"right from nowhere goes to track 1", -1, "Right", "bgm01"},
      {"any key from nowhere goes to track 1", -1, "Up", "bgm01"},
      {"right from stop goes to track 1", bl::kStop, "Right", "bgm01"},
      {"right from a track stays", Track(4), "Right", "bgm04"},
      {"left from a track to continuous, down to back", Track(5), "Left Down Down Down", ""},
      {"up from back to stop: nothing plays", bl::kBack, "Up", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input = c.from >= 0 ? Move(800, c.from) : "800 move 1200 20\n";
    int64_t t = 1200;
    std::string keys = c.keys;
    for (size_t at = 0; at < keys.size();) {
      const size_t end = std::min(keys.find(' ', at), keys.size());
      input += std::to_string(t) + " press " + keys.substr(at, end - at) + "\n";
      t += 300;
      at = end + 1;
    }
    input += std::to_string(t) + " press Return\n";
    Game game;
    Play(game, "", 5, input + std::to_string(t + 1000) + " press Space\n");
    std::string played = "-";
    for (const MusicEvent& e : game.music)
      if (e.what.starts_with("play ")) played = e.what.substr(5);
    const auto leaves = test::ModeLeaves(game.records, "CBGMMode");
    ASSERT_EQ(leaves.size(), 1u);
    if (std::string(c.plays).empty()) {
      EXPECT_LT(leaves[0].first, t + 1000) << "back was pressed";
    } else {
      EXPECT_EQ(played, c.plays);
    }
  }
}

TEST(SystemScreensII, AMissingPictureEndsTheScreenWithMinusOneAndNoBox) {
  struct Case {
    const char* name;
    int screen;
    Missing missing;
    const char* mode;
  };
  const Case cases[] = {
      {"room background", 5, kBackground, "CBGMMode"},
      {"room controls", 5, kControls, "CBGMMode"},
      {"room titles", 5, kTitles, "CBGMMode"},
      {"room titles of the wrong size", 5, kTitlesWrongSize, "CBGMMode"},
      {"ending background", 6, kEndBackground, "CEndMode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    Play(game, kGameMusic, c.screen, "", {}, c.missing, {}, 2000);
    const auto leaves = test::ModeLeaves(game.records, c.mode);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].second, -1);
    EXPECT_LT(leaves[0].first, 100) << "it ends at once";
    int boxes = 0;
    for (const auto& r : game.records)
      if (r["ev"] == "msgbox") boxes += r["text"] == "after" ? 0 : 1;
    EXPECT_EQ(boxes, 0) << "no message";
    bool went_on = false;
    for (const auto& r : game.records) went_on |= r["ev"] == "msgbox" && r["text"] == "after";
    EXPECT_TRUE(went_on) << "the script goes on";
    // The game's music was never touched.
    EXPECT_EQ(MusicLog(game), std::vector<std::string>{"play game"});
  }
}

// The list as drawn, read from a shot of the screen.
std::optional<Bitmap32> ShotOf(const std::string& path) {
  const std::string png = test::ReadFile(path);
  auto picture = DecodePng(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  if (!picture) return std::nullopt;
  return std::move(*picture);
}

bool SameRowPixels(const Bitmap32& p, const el::Row& a, const el::Row& b) {
  for (int32_t y = 0; y < a.height; ++y)
    for (int32_t x = 0; x < a.width; ++x)
      if (p.pixels[static_cast<size_t>(a.y + y) * 1280 + a.x + x] !=
          p.pixels[static_cast<size_t>(b.y + y) * 1280 + b.x + x])
        return false;
  return true;
}

TEST(EndMode, AnEndingCountsOnlyWhenItsGlobalIsTheInteger1) {
  struct Case {
    const char* name;
    std::string globals;
    std::vector<bool> reached;
  };
  const Case cases[] = {
      {"none reached", "", {false, false, false, false, false}},
      {"1 counts; 2, a text and a real do not",
       "global(%end01,1)\r\nglobal(%end03,2)\r\nglobal($end04,\"1\")\r\nglobal(!end02,1)\r\nglobal(%end05,1)"
       "\r\n",
       {true, false, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    const std::string shot = game.dir / "list.png";
    Play(game, c.globals, 6, "2000 click 640 400\n", {}, kNone, {{1500, shot}}, 3000);
    const auto leaves = test::ModeLeaves(game.records, "CEndMode");
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].second, 0);
    EXPECT_GE(leaves[0].first, 2000) << "a click closes it";
    auto p = ShotOf(shot);
    ASSERT_TRUE(p);
    // Rows with the same text look the same; "　Unknown" is what no caption looks like.
    const el::Row unknown = el::kRows[2];
    for (size_t i = 0; i < el::kRows.size(); ++i) {
      if (i == 2) continue;
      const bool looks_unknown = SameRowPixels(*p, el::kRows[i], unknown);
      EXPECT_EQ(looks_unknown, !c.reached[i]) << "row " << i + 1;
    }
    ASSERT_FALSE(c.reached[2]);
  }
}

}  // namespace
}  // namespace nem
