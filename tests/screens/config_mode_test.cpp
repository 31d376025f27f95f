// The settings screen in a running game on the headless platform: sliders, toggles, the font
// buttons, the opacity sample, the reset with its question, the display mode, bad records; and
// the demo's screen pinned as pictures in tests/e2e/config/ (rewritten with NEM_UPDATE_GOLDEN=1).
#include "screens/config_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/game_parts.h"
#include "app/mode_parts.h"
#include "app/nem_base.h"
#include "core/modes.h"
#include "core/persist.h"
#include "core/sound.h"
#include "graphics/image_png.h"
#include "persist/settings.h"
#include "persist/system_file.h"
#include "platform/sjis.h"
#include "screens/config_layout.h"
#include "screens/msg_layout.h"
#include "support/demo_copy.h"
#include "support/engine_frames.h"
#include "support/headless_test.h"
#include "support/test_pictures.h"
#include "text/font_list.h"
#include "text/null_text.h"
#include "text/text_system.h"

namespace nem {
namespace {

namespace cl = config_layout;
namespace fs = std::filesystem;
using platform::headless::HeadlessPlatform;

// What the parts saw while the screen ran.
struct Observed {
  // Handed out by SettingsRecord as a pointer, so the screen writes straight into it. A test can
  // therefore plant bad values before the run and read the result after it.
  Settings record = Settings::Defaults();
  int start_display_mode = 0;
  // Counts SaveSystemFile calls. The engine writes once at its end, so 1 means the screen wrote
  // nothing and 2 means it wrote once on closing.
  int saves = 0;
  // Stays at -1 until the persistence part is destroyed, so it can be read only after the app has
  // gone.
  int end_display_mode = -1;
  // Stops and plays share one list, so a test can check their order against each other as well as
  // their arguments.
  std::vector<std::string> sound;  // "stop N", "play NAME KIND MODE"
  std::vector<SoundLevels> levels;
  std::vector<TextSettings> text;
  std::vector<std::pair<std::string, uint32_t>> fonts_applied;  // face, time (after start-up)
  // The faces RecordText offers as installed. Their order matters, because the wrap tests take "A
  // face" as the first and "C face" as the last.
  std::vector<std::string> faces{"A face", "B face", "C face"};
  std::string face = "B face";
};

// Stands in for the real save files. It keeps nothing itself: what the engine stores goes to
// Observed, which outlives the app and so can be checked after the run.
class RecordPersistence final : public IPersistence {
 public:
  explicit RecordPersistence(Observed& o) : o_(o) {}
  // Destruction is the last moment at which the engine's display mode can be seen, so it is copied
  // out here.
  ~RecordPersistence() override { o_.end_display_mode = display_mode; }
  // Sets both the live display mode and its copy in the settings record. If only one were set, the
  // screen would start with the two disagreeing.
  void LoadSystemFile() override {
    display_mode = o_.start_display_mode;
    o_.record[Settings::kScreenMode] = o_.start_display_mode;
  }
  void SaveSystemFile() override { ++o_.saves; }
  void LoadGlobalFile() override {}
  void SaveGlobalFile() override {}
  void LoadReadText() override {}
  void SaveReadText() override {}
  void BuildSlotList() override {}
  Settings* SettingsRecord() override { return &o_.record; }

 private:
  Observed& o_;
};

// Music "bgm01" looping and an ambient loop are what the sound part remembers.
class RecordSound final : public ISoundSystem {
 public:
  explicit RecordSound(Observed& o) : o_(o) {}
  bool Startup() override { return true; }
  void Shutdown() override {}
  void StopAll() override {}
  void StopChannel(int channel) override { o_.sound.push_back("stop " + std::to_string(channel)); }
  int VoiceLevel() const override { return 0; }
  void OnChannelEnded(int) override {}
  void StopForTitle() override {}
  // Keeps each set of levels in order, so `levels.back()` is what the sound part was last told to
  // use.
  void ApplySettings(const SoundLevels& levels) override { o_.levels.push_back(levels); }
  bool PlaySound(int mode, std::string_view name, std::string_view kind, int) override {
    o_.sound.push_back("play " + std::string(name) + " " + std::string(kind) + " " + std::to_string(mode));
    return true;
  }
  // The names the screen gets back when music or effects are switched on again. The toggle test
  // expects "bgm01" and "env01" from here in its play calls.
  SoundNames Remembered() const override { return {"bgm01", "env01", "", 2, 2, 0}; }

 private:
  Observed& o_;
};

// Builds on the null text system and overrides just the calls that the settings screen is tested
// through. The font list is real, filled with the test's face names, so stepping and wrapping do
// not depend on the machine's fonts.
class RecordText final : public NullTextSystem {
 public:
  RecordText(Observed& o, IEngineLoop& loop) : o_(o), loop_(loop) {
    std::vector<InstalledFace> none;
    fonts_.Enumerate(o.faces, none);
  }
  void ApplyTextSettings(const TextSettings& settings) override { o_.text.push_back(settings); }
  std::string MessageFace() const override { return o_.face; }
  const FontList* Fonts() override { return &fonts_; }
  void ApplyMessageFont(const std::string& face, int) override {
    // MessageFace answers with this field, so it follows every call, those of the start-up
    // included. Only the log below is filtered by time.
    o_.face = face;
    // The engine's start-up applies the stored face before the game runs; only later ones count.
    if (loop_.Ticks() >= 1000) o_.fonts_applied.emplace_back(face, loop_.Ticks());
  }

 private:
  Observed& o_;
  IEngineLoop& loop_;
  FontList fonts_;
};

// Test pictures: each chip state its own colour, so a shot tells what an element shows.
constexpr uint32_t kOptionColours[3] = {0x0000A0, 0x00A000, 0xA00000};  // normal, hover, pressed
// The two pages get different greys, and the sheet a third, so that none of them can be taken for
// an option colour.
constexpr uint32_t kBack1 = 0x303030, kBack2 = 0x404040, kSheetGrey = 0x808080;

// Builds the chip sheet in its real size, grey except for the option chips, so a test can tell an
// option's state from a single pixel.
std::string ChipSheet() {
  return test::PictureRun32(cl::kSheetWidth, cl::kSheetHeight, [](int32_t x, int32_t y) -> uint32_t {
    // The option chips are three 48-pixel squares side by side. An offset of 100 gives 100 / 48 =
    // 2, the pressed colour; the bound of 144 keeps the index below 3.
    if (y >= cl::kOptionY && y < cl::kOptionY + 48 && x >= cl::kOptionX && x < cl::kOptionX + 144)
      return kOptionColours[(x - cl::kOptionX) / 48];
    return kSheetGrey;
  });
}

// One run's inputs and results. The test fills in `o`, `shots`, `answers` and the sheet flags
// before Play; Play fills `records` and, through the recording parts, `o`. The folder lives as
// long as the struct, so pictures written into it can still be read after the run.
struct Game {
  test::TempDir dir;
  Observed o;
  std::vector<nlohmann::ordered_json> records;
  std::vector<platform::headless::Shot> shots;
  std::vector<std::string> answers;
  // False leaves the picture file out of the game folder, which is how the tests reach the paths
  // for a missing sheet.
  bool chip_sheet = true, box_sheet = true;
};

// Runs a game that opens the settings screen at once, against `input`.
void Play(Game& game, const std::string& input, uint32_t until = 4000) {
  // The loop after the screen never ends by itself, so the game keeps running after the screen has
  // closed, until the time limit stops it.
  test::WriteFile(game.dir / "txt/START.TXT",
                  Utf8ToSjis("::START\r\nfloat(9)\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n"));
  test::WriteFile(game.dir / "grp/cfm_bk0.bmp", test::Solid24(1280, 720, kBack1));
  test::WriteFile(game.dir / "grp/cfm_bk1.bmp", test::Solid24(1280, 720, kBack2));
  if (game.chip_sheet) test::WriteFile(game.dir / "grp/cfm_cp.abm", ChipSheet());
  test::WriteFile(game.dir / "grp/msgwnd1.abm",
                  test::PictureRun32(1280, 288, [](int32_t, int32_t) { return 0xFFFFFFu; }));
  if (game.box_sheet) {
    test::WriteFile(game.dir / "grp/cfini_yn.abm",
                    test::PictureRun32(msg_layout::kSheetWidth, msg_layout::kSheetHeight,
                                       [](int32_t, int32_t) { return 0x606060u; }));
  }
  auto options = test::GameOptions(game.dir.path(), input, until);
  options.shots = game.shots;
  options.answers = game.answers;
  HeadlessPlatform platform(options);
  EngineParts parts;
  AddModeParts(parts);
  Observed& o = game.o;
  // The three recorders are put in after AddModeParts, so these are the ones the app builds. They
  // hold a reference to `o` in the caller's Game, which must outlive the app.
  parts.persist = [&o](const EngineServices&) { return std::make_unique<RecordPersistence>(o); };
  parts.sound = [&o](const EngineServices&) { return std::make_unique<RecordSound>(o); };
  parts.text = [&o](const EngineServices& s) { return std::make_unique<RecordText>(o, s.loop); };
  {
    // The inner scope destroys the app before Play returns. That runs the destructor of the
    // persistence part, without which `end_display_mode` would still be -1. The platform is
    // declared outside it because its log is read afterwards.
    CAppBase app(platform, std::move(parts));
    app.Main();
  }
  game.records = test::LogRecords(platform);
}

// Lists the result of each time `screen` was left, in order. Comparing with a list of one value
// thus also proves that the screen was opened and left exactly once. The `op` test comes before
// the read of `result`, so only leave records need to have one.
std::vector<int> Leaves(const Game& game, const char* screen) {
  std::vector<int> out;
  for (const auto& r : game.records)
    if (r["ev"] == "mode" && r["name"] == screen && r["op"] == "leave") out.push_back(r["result"].get<int>());
  return out;
}

// The centre of an element (a slider's knob where the value `v` puts it).
std::string At(int element) {
  const ButtonRecord& r = cl::kRecords[static_cast<size_t>(element)];
  return std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2);
}
// The point at which to grab a knob showing `v`: 8 pixels in from the knob's left edge and 20 down
// from the element's top. The record's `reserved1` is handed on to KnobOffset, since the sliders
// do not all run the same way.
std::string Knob(int element, int v) {
  const ButtonRecord& r = cl::kRecords[static_cast<size_t>(element)];
  return std::to_string(r.x + cl::KnobOffset(v, r.reserved1 != 0) + 8) + " " + std::to_string(r.y + 20);
}
// Presses the knob of `element` (showing `v`), drags it to x, releases.
std::string DragKnob(int t, int element, int v, int to_x) {
  // `v` must be the value the slider shows at that moment, or the press misses the knob. The four
  // events are 100 ms apart, so a drag begun at 1300 is released at 1600 and the next input has to
  // come later than that. The height stays the same throughout.
  const ButtonRecord& r = cl::kRecords[static_cast<size_t>(element)];
  const std::string y = std::to_string(r.y + 20);
  return std::to_string(t) + " move " + Knob(element, v) + "\n" + std::to_string(t + 100) + " down left\n" +
         std::to_string(t + 200) + " move " + std::to_string(to_x) + " " + y + "\n" +
         std::to_string(t + 300) + " up left\n";
}
// A single input line, with no separate move before it. It ends in a newline, so the results of
// Click and DragKnob can be joined with +.
std::string Click(int t, int element) {
  return std::to_string(t) + " click " + At(element) + "\n";
}

// The chip colour at the element's centre (the sheet's colours come through the alpha blend a
// step darker).
uint32_t Pixel(const Bitmap32& picture, int element) {
  const ButtonRecord& r = cl::kRecords[static_cast<size_t>(element)];
  // The row length is fixed at 1280, so the picture must be a full-size shot of the screen.
  const uint32_t p =
      picture.pixels[static_cast<size_t>(r.y + r.height / 2) * 1280 + static_cast<size_t>(r.x + r.width / 2)];
  uint32_t out = 0;
  // Works on each colour byte alone and stops before the top byte, so alpha is dropped. A pixel of
  // 0x9F0000 becomes 0xA00000 and can be compared directly with kOptionColours.
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (p >> shift) & 0xFF;
    out |= (c == 0x9F ? 0xA0u : c) << shift;
  }
  return out;
}

// The stored number is an attenuation, so 0 is the loudest. The slider is on page 2, hence the
// click on the tab first, and 60 is the value its knob shows at the start. Both targets lie beyond
// the track, so the test also shows that the value stops at 0 and 100.
TEST(ConfigMode, ReversedSlidersStoreZeroAtTheRightAndHundredAtTheLeft) {
  struct Case {
    const char* name;
    int to_x;
    int stored;
  };
  const Case cases[] = {{"fully right: the loudest", 1270, 0}, {"fully left: silent", 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    Play(game,
         Click(1000, cl::kTab2) + DragKnob(1300, cl::kMusicSlider, 60, c.to_x) + Click(2000, cl::kBack2));
    EXPECT_EQ(Leaves(game, "CConfigMode"), std::vector<int>{0});
    EXPECT_EQ(game.o.record[Settings::kMusicVolume], c.stored);
    ASSERT_FALSE(game.o.levels.empty());
    EXPECT_EQ(game.o.levels.back().music, c.stored) << "the music channel takes it at once";
    EXPECT_EQ(game.o.saves, 2) << "the system file is written when the screen closes (and at the end)";
  }
}

// One knob sets two settings. Both rows fit 2 * v milliseconds and v / 25 whole seconds: 100 gives
// 200 and 4, while 24 gives 48 and 0.
TEST(ConfigMode, AutoSpeedKnobStoresMillisecondsAndSeconds) {
  const ButtonRecord& r = cl::kRecords[cl::kAutoSlider];
  struct Case {
    const char* name;
    int to_x;
    int ms, seconds;
  };
  // In the second row 233 * 100 / 306 is 76 in whole numbers, and 100 - 76 = 24. The 8 is the
  // distance from the knob's edge at which DragKnob grabs it.
  const Case cases[] = {
      {"v = 100 (fully left)", 0, 200, 4},
      // v = 100 - (x - 8 - track) * 100 / 306 = 24 at x = track + 8 + 233.
      {"v = 24", r.x + 8 + 233, 48, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    Play(game, DragKnob(1000, cl::kAutoSlider, 25, c.to_x) + Click(2000, cl::kBack1));
    EXPECT_EQ(game.o.record[Settings::kAutoMsPerChar], c.ms);
    EXPECT_EQ(game.o.record[Settings::kAutoPageSeconds], c.seconds);
    ASSERT_FALSE(game.o.text.empty());
    EXPECT_EQ(game.o.text.back().auto_ms_per_char, c.ms) << "auto mode takes it at once";
    EXPECT_EQ(game.o.text.back().auto_page_seconds, c.seconds);
  }
}

// Each toggle is clicked twice, off and then on. Switching off stops channel 0 for the music and
// channels 1 and 3 for the effects; switching on plays the remembered piece again with mode 0.
TEST(ConfigMode, MusicOffAndOnAgainRestartsThePiece) {
  Game game;
  Play(game, Click(1000, cl::kTab2) + Click(1300, cl::kMusicToggle) + Click(1600, cl::kMusicToggle) +
                 Click(1900, cl::kEffectToggle) + Click(2200, cl::kEffectToggle) + Click(2500, cl::kBack2));
  EXPECT_EQ(game.o.sound,
            (std::vector<std::string>{"stop 0", "play bgm01 bgm 0", "stop 1", "stop 3", "play env01 env 0"}));
  EXPECT_EQ(game.o.record[Settings::kMusicOn], 1);
  EXPECT_EQ(game.o.saves, 1) << "nothing changed in the end: only the engine's write at the end";
}

// The list counts as a ring. From a face that is not in it, next goes to the first entry and
// previous to the last, so the buttons work even when the stored font is gone.
TEST(ConfigMode, FontButtonsWrapAndTheFaceIsAppliedOnClose) {
  struct Case {
    const char* name;
    const char* start;
    int button;
    const char* shown;
  };
  const Case cases[] = {
      {"next on the last face", "C face", cl::kFontNext, "A face"},
      {"previous on the first face", "A face", cl::kFontPrev, "C face"},
      {"next from a face not installed", "No such face", cl::kFontNext, "A face"},
      {"previous from a face not installed", "No such face", cl::kFontPrev, "C face"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    game.o.face = c.start;
    Play(game, Click(1000, c.button) + Click(1500, cl::kBack1));
    // Exactly one call after start-up: the click on the button at 1000 changes the face shown, but
    // applies nothing.
    ASSERT_EQ(game.o.fonts_applied.size(), 1u);
    EXPECT_EQ(game.o.fonts_applied[0].first, c.shown);
    EXPECT_GE(game.o.fonts_applied[0].second, 1500u) << "only when the screen closes";
    EXPECT_EQ(game.o.record.face, c.shown);
  }
}

// The drag runs from 1300 to 1600, so the shots at 1200 and 1700 show the sample on either side of
// it while the screen is still open. The click at 2000 closes it.
TEST(ConfigMode, TheOpacitySliderChangesOnlyTheSampleUntilTheScreenCloses) {
  Game game;
  game.shots = {{1200, (game.dir / "before.png")}, {1700, (game.dir / "after.png")}};
  Play(game, DragKnob(1300, cl::kOpacitySlider, 70, 0) + Click(2000, cl::kBack1));
  auto before = test::ReadPng(game.dir / "before.png");
  auto after = test::ReadPng(game.dir / "after.png");
  ASSERT_TRUE(before && after);
  EXPECT_NE(Pixel(*before, cl::kSample), Pixel(*after, cl::kSample)) << "the sample shows the new opacity";
  // A new opacity reaches the window through ApplyMessageFont, as a new face does, so its recorded
  // time tells when the window took it.
  ASSERT_EQ(game.o.fonts_applied.size(), 1u);
  EXPECT_GE(game.o.fonts_applied[0].second, 2000u) << "the window takes it only when the screen closes";
  EXPECT_EQ(game.o.record[Settings::kWindowOpacity], 0);
}

// The same changes are made in each case and only the answer differs, so Cancel also proves that
// the changes had really been stored before the question.
TEST(ConfigMode, ResetRestoresEveryDefaultAndTheWindowMode) {
  // Starts in full screen; text speed, pointer movement, music and a voice group changed first.
  const std::string changes = Click(1000, cl::kSpeed0) + Click(1200, cl::kPointerOn) +
                              Click(1400, cl::kTab2) + Click(1600, cl::kMusicToggle) +
                              Click(1800, cl::kGroup1Off) + DragKnob(2000, cl::kCharASlider, 22, 1270);
  // Clicked at 2800, 300 ms after the reset button, when the box is already up.
  const ButtonRecord& yes = msg_layout::kRecords[msg_layout::kYes];
  const std::string yes_click = "2800 click " + std::to_string(yes.x + yes.width / 2) + " " +
                                std::to_string(yes.y + yes.height / 2) + "\n";
  // `answer` is pointer input for the game's own box, while `answers` feeds the platform's box.
  // Each case uses just one of them.
  struct Case {
    const char* name;
    bool box_sheet;
    std::vector<std::string> answers;
    std::string answer;
    bool resets;
  };
  const Case cases[] = {
      {"Yes in the box", true, {}, yes_click, true},
      {"OK in the platform's box when the box cannot show", false, {"ok"}, "", true},
      {"Cancel in the platform's box", false, {"cancel"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    // Full screen at the start makes the display mode differ from its default, so the reset has to
    // switch it back to 0.
    game.o.start_display_mode = 1;
    game.box_sheet = c.box_sheet;
    game.answers = c.answers;
    // Back in the window half a second after the answer.
    game.shots = {{3800, (game.dir / "after.png")}};
    Play(game, changes + Click(2500, cl::kReset2) + c.answer + Click(4000, cl::kBack2), 5000);
    EXPECT_EQ(Leaves(game, "CConfigMode"), std::vector<int>{0});
    if (c.resets) {
      // Compares the numbers only; the face is a separate member of the record.
      EXPECT_EQ(game.o.record.values, Settings::Defaults().values);
      EXPECT_EQ(game.o.end_display_mode, 0) << "back in the window";
      ASSERT_FALSE(game.o.levels.empty());
      EXPECT_TRUE(game.o.levels.back().music_on);
      EXPECT_EQ(game.o.levels.back().speakers[8].attenuation, 22);  // "aa", group A
      EXPECT_EQ(game.o.sound.back(), "play bgm01 bgm 0") << "the music plays again";
    } else {
      // After Cancel the earlier clicks still hold: the slowest-numbered text speed, 0, and the
      // music off.
      EXPECT_EQ(game.o.record[Settings::kTextSpeed], 0);
      EXPECT_EQ(game.o.record[Settings::kMusicOn], 0);
      EXPECT_EQ(game.o.end_display_mode, 1);
    }
    auto after = test::ReadPng(game.dir / "after.png");
    ASSERT_TRUE(after);
    // A selected option is drawn with its pressed chip, index 2. Group 1 was switched off before
    // the question, so it shows index 0 unless the reset turned it on again.
    EXPECT_EQ(Pixel(*after, cl::kGroup1On), kOptionColours[c.resets ? 2 : 0]) << "the page shows it at once";
  }
}

// Escape changes the display mode but does not close the screen: the shot at 2300 still shows the
// options, and the click at 2500 is what leaves. The pointer is first moved to the bottom left, so
// that neither option is drawn in its hover colour.
TEST(ConfigMode, EscapeInFullScreenLeavesItAndTheWindowOptionShowsSelected) {
  Game game;
  game.o.start_display_mode = 1;
  // Leaving full screen takes the window half a second.
  game.shots = {{1200, (game.dir / "full.png")}, {2300, (game.dir / "window.png")}};
  Play(game, "1000 move 5 700\n1500 press Escape\n" + Click(2500, cl::kBack1));
  auto full = test::ReadPng(game.dir / "full.png");
  auto window = test::ReadPng(game.dir / "window.png");
  ASSERT_TRUE(full && window);
  EXPECT_EQ(Pixel(*full, cl::kFullScreen), kOptionColours[2]);
  EXPECT_EQ(Pixel(*full, cl::kWindowMode), kOptionColours[0]);
  EXPECT_EQ(Pixel(*window, cl::kWindowMode), kOptionColours[2]);
  EXPECT_EQ(Pixel(*window, cl::kFullScreen), kOptionColours[0]);
  EXPECT_EQ(game.o.end_display_mode, 0);
  // The record has to follow the live mode, or the next start would go back to full screen.
  EXPECT_EQ(game.o.record[Settings::kScreenMode], 0);
}

// Values are brought to the nearest end of their range, not masked: 77 becomes 3, whereas 77 & 3
// would be 1. The corrected numbers are written back to the record although the user changes
// nothing.
TEST(ConfigMode, OutOfRangeRecordIsBroughtIntoRange) {
  Game game;
  game.o.record[Settings::kMusicVolume] = 500;
  game.o.record[Settings::kTextSpeed] = 9;
  game.o.record[Settings::kSpeakerVolume] = -20;
  game.o.record[Settings::kVoiceGroups] = 77;
  game.shots = {{1500, (game.dir / "page2.png")}};
  Play(game, Click(1000, cl::kTab2) + Click(2000, cl::kBack2));
  EXPECT_EQ(Leaves(game, "CConfigMode"), std::vector<int>{0});
  EXPECT_EQ(game.o.record[Settings::kMusicVolume], 100);
  EXPECT_EQ(game.o.record[Settings::kTextSpeed], 3);
  EXPECT_EQ(game.o.record[Settings::kSpeakerVolume], 0);
  EXPECT_EQ(game.o.record[Settings::kVoiceGroups], 3);
  auto page2 = test::ReadPng(game.dir / "page2.png");
  ASSERT_TRUE(page2);
  EXPECT_EQ(Pixel(*page2, cl::kGroup1On), kOptionColours[2]);
}

// Without its sheet the screen leaves by itself with -1, where a normal close gives 0. The script
// then runs on to the time limit.
TEST(ConfigMode, AMissingChipSheetEndsTheScreenWithoutAMessage) {
  Game game;
  game.chip_sheet = false;
  Play(game, "", 1500);
  EXPECT_EQ(Leaves(game, "CConfigMode"), std::vector<int>{-1});
  for (const auto& r : game.records) EXPECT_NE(r["ev"], "msgbox") << r.dump();
}

// The demo with its real parts: the auto speed reaches auto mode at once, the next face and the
// opacity become the message window's when the screen closes, and the system file keeps them.
TEST(ConfigMode, TheDemosPartsTakeTheSettings) {
  test::DemoCopy demo;
  if (!demo.Available()) GTEST_SKIP() << "the demo game is not built";
  demo.CopyAll();
  const fs::path& game = demo.game;
  fs::remove(game / "movie/opening.mpg");
  auto options = test::GameOptions(game.string(),
                                   DragKnob(2200, cl::kAutoSlider, 25, 0) + Click(2700, cl::kFontNext) +
                                       DragKnob(3000, cl::kOpacitySlider, 70, 0) + Click(3500, cl::kBack1),
                                   5000);
  options.program_path = (game / "nem").string();
  HeadlessPlatform platform(options);
  // GameParts supplies the real text, sound and persistence here, so the checks read the engine's
  // own objects instead of Observed.
  CAppBase app(platform, GameParts());
  ASSERT_TRUE(app.Startup());
  CNemBase& nem = app.nem();
  // Frames are run up to 2000 before the screen is opened by hand, so the input, which begins at
  // 2200, falls inside the Run call below.
  test::RunFramesUntil(platform, nem, 2000);
  auto* text = dynamic_cast<TextSystem*>(&nem.text);
  ASSERT_NE(text, nullptr);
  const FontList* fonts = text->Fonts();
  ASSERT_NE(fonts, nullptr);
  // With a single face the next one would be the same face, and the check of the font would prove
  // nothing.
  ASSERT_GT(fonts->count(), 1);
  std::string next;
  // Worked out before Run, because Run changes the current face. The remainder wraps the end of
  // the list: index 2 of 3 gives 0.
  ASSERT_TRUE(fonts->NameAt((fonts->IndexOf(text->font().face) + 1) % fonts->count(), next));
  // Does not return until the screen has closed, so everything below sees the state after closing.
  EXPECT_EQ(nem.modes.Run(ModeId::kConfig), 0);
  EXPECT_EQ(text->auto_skip().settings().ms_per_char, 200);
  EXPECT_EQ(text->auto_skip().settings().base_s, 4);
  EXPECT_EQ(text->font().face, next);
  EXPECT_EQ(nem.persist.window_opacity, 0);
  // Read before Finish is called, so the file found here is the one written when the screen
  // closed.
  const std::string bytes = test::ReadFile((game / "save/system.dat").string());
  auto stored = DecodeSystemFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(stored->settings[Settings::kAutoMsPerChar], 200);
  EXPECT_EQ(stored->settings.face, next);
  EXPECT_EQ(stored->settings[Settings::kWindowOpacity], 0);
  platform.Finish();
}

// The demo's screen as drawn: page 1 and page 2 with the demo's defaults, opened over the title.
TEST(ConfigMode, DemoScreenAsDrawn) {
  test::DemoCopy demo;
  if (!demo.Available()) GTEST_SKIP() << "the demo game is not built";
  demo.CopyAll();
  const fs::path& game = demo.game;
  fs::remove(game / "movie/opening.mpg");
  test::GoldenList golden(fs::path(NEM_SOURCE_DIR) / "tests/e2e/config");
  // Page 2 is reached by a click at 2300, and the pointer is then moved to the bottom left corner
  // so that the tab is not pictured under it.
  const struct {
    const char* name;
    std::string input;
  } pages[] = {{"page1", ""}, {"page2", Click(2300, cl::kTab2) + "2500 move 0 719\n"}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    const std::string shot = (demo.folder / (std::string(page.name) + ".png")).string();
    auto options = test::GameOptions(game.string(), page.input, 3000);
    options.program_path = (game / "nem").string();
    // Late enough for the page to have settled, and still before the limit of 3000 that ends the
    // screen.
    options.shots = {{2900, shot}};
    HeadlessPlatform platform(options);
    CAppBase app(platform, GameParts());
    ASSERT_TRUE(app.Startup());
    CNemBase& nem = app.nem();
    test::RunFramesUntil(platform, nem, 2000);
    EXPECT_EQ(nem.modes.Run(ModeId::kConfig), -1);  // ended by the time limit
    platform.Finish();
    auto picture = test::ReadPng(shot);
    ASSERT_TRUE(picture);
    std::ostringstream hash;
    // A 64-bit FNV-1a hash over the pixels, each taken low byte first and with its alpha byte. The
    // stored hashes depend on this order and on the XOR coming before the multiplication, so a
    // change to either means rewriting them.
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint32_t pixel : picture->pixels) {
      for (int shift = 0; shift < 32; shift += 8) {
        h ^= (pixel >> shift) & 0xFF;
        h *= 0x100000001b3ull;
      }
    }
    hash << std::hex << h;
    // When rewriting, the new hash and picture replace the old ones and the comparison is passed
    // over.
    if (golden.update) {
      golden.rewrite << page.name << " " << hash.str() << "\n";
      fs::copy_file(shot, golden.folder / (std::string(page.name) + ".png"),
                    fs::copy_options::overwrite_existing);
      continue;
    }
    EXPECT_EQ(hash.str(), golden.hashes[page.name])
        << "compare " << shot << " with " << (golden.folder / page.name);
  }
  // Reported as skipped, so that a run which only rewrote the pictures does not count as a passed
  // check.
  if (golden.update) GTEST_SKIP() << "rewrote " << (golden.folder / "golden.txt");
}

}  // namespace
}  // namespace nem
