// The status screen: its change sequence stepped by hand on a started engine (pictures checked
// byte for byte against the arithmetic of each kind of step), levels outside their range, the
// status mask, the three presentations in running games, and the demo's screen opened from the
// message window's button.
#include "screens/stigma_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/mode_parts.h"
#include "app/nem_base.h"
#include "graphics/blit.h"
#include "graphics/graphics.h"
#include "graphics/image_encode.h"
#include "graphics/image_png.h"
#include "graphics/screens.h"
#include "platform/sjis.h"
#include "screens/stigma_layout.h"
#include "script/script_engine.h"
#include "support/demo_copy.h"
#include "support/headless_test.h"
#include "support/test_pictures.h"

namespace nem {
namespace {

namespace fs = std::filesystem;
namespace sl = stigma_layout;
using platform::headless::HeadlessPlatform;

// The effect: 63 x 40 frames (an odd width, so that every heroine's clipped effect is drawn by the
// one-pixel arithmetic), frame 0 a faint base that the others are added over, frames 1 ... 13
// with an alpha growing along the row. Record 0 has 25 entries; position p shows frame 1 + p / 2.
constexpr int32_t kEffectW = 63, kEffectH = 40, kEffectFrames = 14, kEffectEntries = 25;

uint32_t EffectPixel(int frame, int32_t x, int32_t y) {
  if (frame == 0) return 0x40000000u | static_cast<uint32_t>((x * 3 + y) & 0x3F) << 8 | 0x10;
  const uint32_t a = static_cast<uint32_t>(std::clamp(x * 4 + 3, 1, 255));
  return a << 24 | static_cast<uint32_t>((frame * 19 + x) & 0xFF) << 16 |
         static_cast<uint32_t>((frame * 7 + y * 5) & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0xFF);
}

std::string EffectFile(int entries = kEffectEntries) {
  std::vector<Bitmap32> frames;
  for (int f = 0; f < kEffectFrames; ++f) {
    Bitmap32 b{kEffectW, kEffectH, std::vector<uint32_t>(size_t{kEffectW} * kEffectH)};
    for (int32_t y = 0; y < kEffectH; ++y)
      for (int32_t x = 0; x < kEffectW; ++x)
        b.pixels[static_cast<size_t>(y) * kEffectW + x] = EffectPixel(f, x, y);
    frames.push_back(std::move(b));
  }
  AnimRecordSpec record;
  for (int p = 0; p < entries; ++p) record.entries.push_back(static_cast<uint16_t>(1 + p / 2));
  auto bytes = EncodeFrames(3, frames, {record});
  EXPECT_TRUE(bytes) << bytes.error();
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

uint8_t MaskValue(int32_t x, int32_t y) {
  return static_cast<uint8_t>((x + 3 * y) & 0xFF);
}

std::string MaskFile(int32_t w, int32_t h, size_t extra = 0) {
  std::vector<uint8_t> values(static_cast<size_t>(w) * h + extra);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) values[static_cast<size_t>(y) * w + x] = MaskValue(x, y);
  auto bytes = EncodeMask(w, h, std::span(values).first(static_cast<size_t>(w) * h));
  std::string out(bytes.begin(), bytes.end());
  out.append(extra, '\x7F');
  return out;
}

// The screen's files in a game folder: two patterned backgrounds, an opaque chip sheet whose
// every cell differs, the mask and the effect. `mask` empty: no mask file.
uint32_t Background0(int32_t x, int32_t y) {
  return static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) << 16 | ((x + y) & 0xFF) << 8 | (y & 0xFF);
}

void WriteScreenFiles(const test::TempDir& dir, const std::string& mask, int entries) {
  test::WriteFile(dir / "grp/sti_bk00.bmp", test::Picture24(1280, 720, Background0));
  test::WriteFile(dir / "grp/sti_bk01.bmp", test::Picture24(1280, 720, [](int32_t x, int32_t y) {
                    return static_cast<uint32_t>(0x20 + (x & 0x7F)) << 16 | 0x4000 | ((y * 5) & 0xFF);
                  }));
  test::WriteFile(
      dir / "grp/sti_cp.abm", test::PictureRun32(sl::kSheetWidth, sl::kSheetHeight, [](int32_t x, int32_t y) {
        return static_cast<uint32_t>((x * 5 + y * 11) & 0xFF) << 16 | ((x / 8 + y) & 0xFF) << 8 | 0x80;
      }));
  if (!mask.empty()) test::WriteFile(dir / "grp/k_dwn00.msk", mask);
  test::WriteFile(dir / "grp/eff101a.abm", EffectFile(entries));
}

// A started engine on the headless platform and a status screen of its own, stepped by hand.
struct Rig {
  void Start(const std::string& mask = MaskFile(1280, 720), int entries = kEffectEntries) {
    WriteScreenFiles(dir, mask, entries);
    test::WriteFile(dir / "txt/START.TXT", "::START\r\n::END\r\n");
    platform = std::make_unique<HeadlessPlatform>(test::GameOptions(dir.path(), "", 10000));
    EngineParts parts;
    AddModeParts(parts);
    app = std::make_unique<CAppBase>(*platform, std::move(parts));
    ASSERT_TRUE(app->Startup());
    CNemBase& nem = app->nem();
    context.emplace(ModeContext{nem.platform(), nem, nem.messages(), nem, nem, nem.ModeGraphics(), nem.sound,
                                nem.persist});
    mode = std::make_unique<CStigmaMode>(*context);
  }
  // Levels and previous levels of the five characters, and iGameEnd.
  void Levels(std::array<int32_t, 5> levels, std::array<int32_t, 5> previous, int32_t game_end) {
    VarTable& vars = app->nem().script.vars;
    for (size_t c = 0; c < 5; ++c) {
      vars.Add('%', sl::kVariables[c].level).i = levels[c];
      vars.Add('%', sl::kVariables[c].previous).i = previous[c];
    }
    vars.Add('%', sl::kGameEnd).i = game_end;
  }
  // Surfaces, Enter and the first frame (presentation 0: composed at once).
  void Open() {
    ASSERT_TRUE(mode->CreateSurfaces(0));
    mode->Enter();
    ASSERT_EQ(mode->result, 0);
    mode->Frame();
    ASSERT_EQ(mode->state(), CStigmaMode::kShowing);
  }
  const CBuffer& front() { return std::as_const(app->nem().screens).front().buffer(); }
  static std::vector<uint32_t> Pixels(const CBuffer& b) {
    return std::vector<uint32_t>(b.Row32(0), b.Row32(0) + size_t{1280} * 720);
  }
  static std::vector<uint32_t> Rect(const CBuffer& b, const sl::Gauge& g) {
    std::vector<uint32_t> out;
    for (int32_t y = g.y; y < g.y + g.height; ++y)
      for (int32_t x = g.x; x < g.x + g.width; ++x) out.push_back(b.At(x, y));
    return out;
  }
  // Steps until the counter leaves `c`; the number of steps.
  int StepWhile(int c) {
    int steps = 0;
    while (mode->step_counter() == c && steps < 1000) {
      mode->ChangeStep();
      ++steps;
    }
    return steps;
  }
  std::vector<nlohmann::ordered_json> Boxes() { return test::LogRecords(*platform, "msgbox"); }

  test::TempDir dir;
  std::unique_ptr<HeadlessPlatform> platform;
  std::unique_ptr<CAppBase> app;
  std::optional<ModeContext> context;
  std::unique_ptr<CStigmaMode> mode;
};

uint8_t Byte(uint32_t p, int i) {
  return static_cast<uint8_t>(p >> (8 * i));
}

TEST(StigmaLevels, CrossFadeLevelsFollowTheirSteps) {
  const std::pair<int, int32_t> mask_levels[] = {{101, 34},  {102, 68},  {103, 102},
                                                 {114, 476}, {115, 512}, {129, 512}};
  for (auto [c, f] : mask_levels) EXPECT_EQ(CStigmaMode::MaskFadeLevel(c), f) << c;
  const std::pair<int, int32_t> opacity_levels[] = {{131, 16},  {132, 34},  {133, 50},
                                                    {144, 238}, {145, 256}, {159, 256}};
  for (auto [c, k] : opacity_levels) EXPECT_EQ(CStigmaMode::OpacityFadeLevel(c), k) << c;
}

TEST(StigmaSteps, TheChangeSequenceDrawsEachKindOfStepExactly) {
  Rig r;
  auto& mode = r.mode;
  ASSERT_NO_FATAL_FAILURE(r.Start());
  // The second heroine keeps her level; the others change; the game was finished (fifth shown).
  r.Levels({2, 1, 3, 6, 4}, {0, 1, 0, 0, 0}, 1);
  ASSERT_NO_FATAL_FAILURE(r.Open());
  auto front = [&]() -> const CBuffer& { return r.front(); };
  auto Pixels = Rig::Pixels;
  auto Rect = Rig::Rect;
  const CBuffer& base = mode->base_surface();
  EXPECT_EQ(Pixels(front()), Pixels(base)) << "the opening picture is the base";

  for (int i = 0; i < 10; ++i) mode->ChangeStep();
  EXPECT_EQ(mode->step_counter(), 10) << "ten steps of pause";

  // A heroine's effect: each step the base with the frame of the position added over it:
  // d + z + ((f - z) * a >> 8), saturated, the frame's alpha kept.
  auto heroine = [&](int h, int next) {
    SCOPED_TRACE(h);
    const sl::Gauge& g = sl::kGauges[static_cast<size_t>(h)];
    const std::vector<uint32_t> before = Rect(base, g);
    for (int step = 0;; ++step) {
      ASSERT_LT(step, kEffectEntries);
      mode->ChangeStep();
      // The new level enters the base at position 20 (the eleventh step) and not before.
      EXPECT_EQ(Rect(base, g) == before, step < 10) << "step " << step;
      const sl::Point at = sl::kEffectAt[static_cast<size_t>(h)];
      int wrong = 0;
      for (int32_t y = 0; y < 720; ++y)
        for (int32_t x = 0; x < 1280; ++x) {
          const uint32_t d = base.At(x, y);
          uint32_t want = d;
          const int32_t ex = x - at.x, ey = y - at.y;
          if (ex >= 0 && ex < kEffectW && ey >= 0 && ey < kEffectH) {
            const uint32_t f = EffectPixel(1 + step, ex, ey), z = EffectPixel(0, ex, ey);
            const int a = static_cast<int>(f >> 24);
            want = f & 0xFF000000u;
            for (int b = 0; b < 3; ++b) {
              const int v = Byte(d, b) + Byte(z, b) + (((Byte(f, b) - Byte(z, b)) * a) >> 8);
              want |= static_cast<uint32_t>(std::min(v, 255)) << (8 * b);
            }
          }
          wrong += front().At(x, y) != want;
        }
      ASSERT_EQ(wrong, 0) << "step " << step;
      if (mode->step_counter() != 10 + 30 * h) {
        // Positions 0, 2, ... 22 are drawn; the move onto the last entry (24) ends the effect.
        EXPECT_EQ(step, 11);
        EXPECT_EQ(mode->step_counter(), next);
        return;
      }
    }
  };
  heroine(0, 40);
  EXPECT_EQ(r.StepWhile(40), 1) << "an unchanged heroine is passed over in one step";
  EXPECT_EQ(mode->step_counter(), 70);
  heroine(2, 100);

  // The fourth gauge: old picture and new mixed by the mask at level f.
  const std::vector<uint32_t> old4 = Pixels(base);
  mode->ChangeStep();
  ASSERT_EQ(mode->step_counter(), 101);
  EXPECT_NE(Rect(base, sl::kGauges[sl::kFourth]),
            std::vector<uint32_t>(Rect(front(), sl::kGauges[sl::kFourth])));
  const std::vector<uint32_t> new4 = Pixels(base);
  for (int c = 101; c <= 129; ++c) {
    const std::vector<uint32_t> shown = Pixels(front());
    mode->ChangeStep();
    const int32_t f = CStigmaMode::MaskFadeLevel(c);
    int wrong = 0;
    for (int32_t y = 0; y < 720; ++y)
      for (int32_t x = 0; x < 1280; ++x) {
        const size_t i = static_cast<size_t>(y) * 1280 + x;
        const int w = std::clamp((MaskValue(x, y) + 256 - f) >> 1, 0, 128);
        uint32_t want = shown[i] & 0xFF000000u;
        for (int b = 0; b < 3; ++b)
          want |= static_cast<uint32_t>(
                      (Byte(new4[i], b) + (((Byte(old4[i], b) - Byte(new4[i], b)) * w) >> 7)) & 0xFF)
                  << (8 * b);
        wrong += front().At(x, y) != want;
      }
    ASSERT_EQ(wrong, 0) << "c = " << c;
  }
  ASSERT_EQ(mode->step_counter(), 130);

  // The fifth gauge: the new picture over the old at opacity k (at most 255). The whole screen
  // has an even width, so the vector form applies where the processor has it: weight k >> 1
  // over 128 on all four bytes, saturated.
  const bool vector = front().VectorForm();
  const std::vector<uint32_t> old5 = Pixels(base);
  mode->ChangeStep();
  const std::vector<uint32_t> new5 = Pixels(base);
  EXPECT_NE(old5, new5);
  for (int c = 131; c <= 159; ++c) {
    mode->ChangeStep();
    const int k = std::min(CStigmaMode::OpacityFadeLevel(c), 255);
    int wrong = 0;
    for (size_t i = 0; i < old5.size(); ++i) {
      uint32_t want = vector ? 0 : old5[i] & 0xFF000000u;
      for (int b = 0; b < (vector ? 4 : 3); ++b) {
        const int o = Byte(old5[i], b), n = Byte(new5[i], b);
        const int v =
            vector ? std::clamp(o + (((n - o) * (k >> 1)) >> 7), 0, 255) : (o + (((n - o) * k) >> 8)) & 0xFF;
        want |= static_cast<uint32_t>(v) << (8 * b);
      }
      wrong += front().Row32(0)[i] != want;
    }
    ASSERT_EQ(wrong, 0) << "c = " << c;
  }
  EXPECT_EQ(mode->step_counter(), 160);
  mode->ChangeStep();
  EXPECT_EQ(mode->step_counter(), 160) << "the screen then waits for the player";
}

TEST(StigmaSteps, UnchangedLevelsPassEveryRangeInOneStep) {
  struct Case {
    const char* name;
    std::array<int32_t, 5> levels, previous;
    int32_t game_end;
  };
  const Case cases[] = {
      {"nothing changed", {1, 2, 3, 6, 2}, {1, 2, 3, 6, 2}, 1},
      {"the fifth changed but is hidden", {1, 2, 3, 6, 5}, {1, 2, 3, 6, 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    ASSERT_NO_FATAL_FAILURE(r.Start());
    r.Levels(c.levels, c.previous, c.game_end);
    ASSERT_NO_FATAL_FAILURE(r.Open());
    std::vector<int> counters;
    for (int i = 0; i < 16; ++i) {
      r.mode->ChangeStep();
      counters.push_back(r.mode->step_counter());
    }
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 40, 70, 100, 130, 160, 160}));
  }
}

TEST(StigmaSteps, AnEffectTooShortToReachTheGaugeStillShowsTheNewLevel) {
  // The new level is drawn at position 20; effects that end earlier draw it when they end. An
  // even entry count never lands on the last entry: passing it ends the effect.
  struct Case {
    int entries, steps;
  };
  for (const Case& c : {Case{5, 2}, Case{6, 3}, Case{1, 1}, Case{0, 1}}) {
    SCOPED_TRACE(c.entries);
    Rig r;
    ASSERT_NO_FATAL_FAILURE(r.Start(MaskFile(1280, 720), c.entries));
    r.Levels({4, 0, 0, 4, 0}, {1, 0, 0, 1, 0}, 0);
    ASSERT_NO_FATAL_FAILURE(r.Open());
    const std::vector<uint32_t> before = Rig::Rect(r.mode->base_surface(), sl::kGauges[0]);
    for (int i = 0; i < 10; ++i) r.mode->ChangeStep();
    EXPECT_EQ(r.StepWhile(10), c.steps);
    EXPECT_EQ(r.mode->step_counter(), 40);
    EXPECT_NE(Rig::Rect(r.mode->base_surface(), sl::kGauges[0]), before);
    EXPECT_EQ(Rig::Rect(r.front(), sl::kGauges[0]), Rig::Rect(r.mode->base_surface(), sl::kGauges[0]));
  }
}

TEST(StigmaSteps, ALevelOutsideItsRangeShowsTheBackground) {
  Rig r;
  ASSERT_NO_FATAL_FAILURE(r.Start());
  // The opening shows the previous levels: one past each range, and -1 (which must not reach
  // the first heroine's last picture, the element just before the second heroine's).
  r.Levels({0, 0, 0, 0, 0}, {6, -1, 6, 14, 8}, 1);
  ASSERT_NO_FATAL_FAILURE(r.Open());
  CBuffer background;
  ASSERT_EQ(background.Create(CBuffer::kMemory, 720, 1280, nullptr), CBuffer::kOk);
  ASSERT_TRUE(r.mode->LoadScreenPicture("sti_bk01.bmp", background));
  for (const sl::Gauge& g : sl::kGauges) EXPECT_EQ(Rig::Rect(r.front(), g), Rig::Rect(background, g)) << g.x;
  const ButtonRecord& b = sl::kRecords[sl::kBackButton];
  EXPECT_NE(Rig::Rect(r.front(), {0, 1, b.x, b.y, b.width, b.height}),
            Rig::Rect(background, {0, 1, b.x, b.y, b.width, b.height}))
      << "the back button is drawn";
}

TEST(StigmaSteps, TheStatusMaskMustCoverTheScreen) {
  struct Case {
    const char* name;
    std::string mask;  // empty: no file
    int result;
    bool message;
  };
  const Case cases[] = {
      {"a 1280 x 720 mask", MaskFile(1280, 720), 0, false},
      {"a longer file: the first values are used", MaskFile(1280, 720, 100), 0, false},
      {"a 640 x 360 mask", MaskFile(640, 360), -1, true},
      {"only the header", MaskFile(0, 0), -1, true},
      {"no mask: a picture failure like the others", "", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    ASSERT_NO_FATAL_FAILURE(r.Start(c.mask));
    r.Levels({1, 1, 1, 3, 0}, {0, 0, 0, 0, 0}, 0);
    ASSERT_TRUE(r.mode->CreateSurfaces(0));
    r.mode->Enter();
    EXPECT_EQ(r.mode->result, c.result);
    EXPECT_EQ(r.mode->running, c.result == 0 ? 1 : 0);
    const auto boxes = r.Boxes();
    ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
    if (c.message) {
      const std::string text = boxes[0]["text"];
      EXPECT_NE(text.find("k_dwn00.msk"), std::string::npos) << text;
      EXPECT_EQ(boxes[0]["caption"], "メッセージ");
    }
  }
}

// ---- in running games ----------------------------------------------------------------------------

struct Game {
  test::TempDir dir;
  std::vector<nlohmann::ordered_json> records;
  std::optional<Bitmap32> shot;
};

// Runs START: the screen's variables declared and set by `set`, `float(10, arg)`, then a debug
// box for each written variable; `input`, then cancel pressed at 1000 ms; a picture at 60 ms.
void Play(Game& game, const std::string& set, int arg, const std::string& input, const std::string& mask) {
  WriteScreenFiles(game.dir, mask, kEffectEntries);
  std::string script =
      "::START\r\n%dbg = 1\r\n"
      "var%iIlka_prm,%iIlka_prm_o,%iVera_prm,%iVera_prm_o,%iOriel_prm,%iOriel_prm_o\r\n"
      "var%iPella_prm,%iPella_prm_o,%iDorin_prm,%iDorin_prm_o,%iGameEnd\r\n"
      "var%iIlka_01,%iIlka_02,%iVera_01,%iDorin_00\r\n" +
      set + "float(10," + std::to_string(arg) + ")\r\n";
  for (const char* v : {"iIlka_prm", "iIlka_prm_o", "iVera_prm", "iVera_prm_o", "iPella_prm", "iPella_prm_o"})
    script += std::string("debug(%") + v + ")\r\n";
  script += "^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n";
  test::WriteFile(game.dir / "txt/START.TXT", script);
  auto options = test::GameOptions(game.dir.path(), input + "1000 press Space\n", 3000);
  options.shots = {{60, game.dir / "shot.png"}};
  HeadlessPlatform platform(options);
  EngineParts parts;
  AddModeParts(parts);
  CAppBase app(platform, std::move(parts));
  app.Main();
  game.records = test::LogRecords(platform);
  const std::string png = test::ReadFile(game.dir / "shot.png");
  if (auto p = DecodePng(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size())))
    game.shot = std::move(*p);
}

TEST(StigmaGame, ThePresentationsReadShowAndWriteBackTheLevels) {
  struct Case {
    const char* name;
    const char* set;
    int arg;
    const char* input;  // before the cancel at 1000
    bool bad_mask;
    int result;
    bool shown, fades_out, full_at_60;
    std::vector<int> values;  // iIlka_prm, _o, iVera_prm, _o, iPella_prm, _o afterwards
  };
  // The parts give Ilka 3 and Vera 1: one rose by one and the other fell by one, so the total
  // (the fourth level) stays 4.
  const std::string parts =
      "%iIlka_01=2\r\n%iIlka_02=1\r\n%iVera_01=1\r\n%iIlka_prm_o=2\r\n%iVera_prm_o=2\r\n";
  const std::string same_total = parts + "%iPella_prm_o=4\r\n";
  const std::string new_total = parts + "%iPella_prm_o=3\r\n";
  const char* levels = "%iIlka_prm=5\r\n%iIlka_prm_o=2\r\n%iPella_prm=5\r\n";
  const std::vector<int> from_parts{3, 3, 1, 1, 4, 4}, read{5, 5, 0, 0, 5, 5};
  // clang-format off
  const Case cases[] = {
      {"1, total unchanged: not shown, levels still written", same_total.c_str(), 1, "", false, -1, false, false, false, from_parts},
      {"1, total changed: shown with fades", new_total.c_str(), 1, "", false, 0, true, true, false, from_parts},
      {"0: the level variables, shown at once", levels, 0, "", false, 0, true, false, true, read},
      {"-1 counts as 2: the level variables, with fades", levels, -1, "", false, 0, true, true, false, read},
      {"skip held cuts the fade in short", levels, 2, "0 key LCtrl down\n600 key LCtrl up\n", false, 0, true, true, true, read},
      {"decide on the back button while the gauges move does nothing", levels, 0, "200 move 517 559\n300 press Return\n", false, 0, true, false, true, read},
      {"a status mask of the wrong size: a message, and the game goes on", levels, 0, "", true, -1, false, false, false, read},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    Play(game, c.set, c.arg, c.input, c.bad_mask ? MaskFile(1280, 360) : MaskFile(1280, 720));
    int64_t left = -1;
    int result = 99;
    std::vector<int> values;
    int mask_boxes = 0;
    for (const auto& r : game.records) {
      if (r["ev"] == "mode" && r["name"] == "CStigmaMode" && r["op"] == "leave") {
        left = r["t"].get<int64_t>();
        result = r["result"].get<int>();
      }
      if (r["ev"] != "msgbox") continue;
      const std::string text = r["text"];
      if (text.find("k_dwn00.msk") != std::string::npos) ++mask_boxes;
      if (const size_t at = text.find("の値は "); at != std::string::npos) {
        EXPECT_GE(r["t"].get<int64_t>(), left) << "the script goes on after the screen";
        values.push_back(std::stoi(text.substr(at + std::string("の値は ").size())));
      }
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(mask_boxes, c.bad_mask ? 1 : 0);
    if (!c.shown) {
      EXPECT_LT(left, 200) << "the screen ends without waiting for the player";
      continue;
    }
    // Cancel at 1000: the screen leaves at once, or after seven fade steps of at least 33 ms.
    EXPECT_GE(left, c.fades_out ? 1000 + 7 * 33 : 1000);
    EXPECT_LT(left, c.fades_out ? 1400 : 1080);
    // At 60 ms the screen is up, or fading in from black.
    ASSERT_TRUE(game.shot);
    const uint32_t corner = game.shot->pixels[size_t{700} * 1280 + 1270] & 0xFFFFFF;
    if (!c.full_at_60) {
      EXPECT_LT(corner & 0xFF, Background0(1270, 700) & 0xFF) << std::hex << corner;
    } else {
      EXPECT_EQ(corner, Background0(1270, 700)) << std::hex << corner;
    }
  }
}

// The demo: at Aoi's first pause the window's status button opens the screen, which animates the
// levels the story set; the back button closes it. Opened again it shows the same levels at once
// (they were stored as the previous ones), and the story goes on afterwards. The finished screen
// is pinned by tests/e2e/stigma/screen.png; after an intended change rewrite it with
// NEM_UPDATE_GOLDEN=1 and look at it.
TEST(StigmaGame, TheDemoOpensTheScreenFromTheWindowButton) {
  test::DemoCopy demo;
  if (!demo.Available()) GTEST_SKIP() << "the demo game is not built";
  demo.CopyAll();
  // The recorded run up to the click on the title line, then the status button (x 640 + 40 of
  // the window, y 338 + 340), the back button, the status button again, cancel, and a click on
  // the sky that lets Aoi's line go on.
  std::string input = test::ReadFile(std::string(NEM_SOURCE_DIR) + "/demo/play.input");
  input = input.substr(0, input.find("7000 click"));
  input +=
      "6500 move 730 694\n7000 click 730 694\n11000 move 517 559\n12500 click 517 559\n13000 move 730 "
      "694\n13500 click 730 694\n14500 press Space\n15500 click 640 200\n";
  const fs::path input_file = demo.folder / "stigma.input";
  std::ofstream(input_file) << input;
  const fs::path log = demo.folder / "log.jsonl";
  const fs::path done = demo.folder / "done.png", again = demo.folder / "again.png";
  ASSERT_TRUE(demo.RunGame("--until 17000 --input '" + input_file.string() + "' --log '" + log.string() +
                           "' --shot 10500='" + done.string() + "' --shot 13700='" + again.string() + "'"));

  std::vector<std::pair<std::string, int64_t>> modes;
  int64_t page_stop = -1;
  std::istringstream lines(test::ReadFile(log.string()));
  for (std::string line; std::getline(lines, line);) {
    const auto r = nlohmann::ordered_json::parse(line);
    EXPECT_NE(r["ev"], "msgbox") << line;
    if (r["ev"] == "mode" && r["name"] == "CStigmaMode") {
      modes.emplace_back(
          r["op"].get<std::string>() + (r["op"] == "leave" ? std::to_string(r["result"].get<int>()) : ""),
          r["t"].get<int64_t>());
    }
    if (r["ev"] == "text" && r["prompt"] == "page") page_stop = r["t"].get<int64_t>();
  }
  ASSERT_EQ(modes.size(), 4u);
  EXPECT_EQ(modes[0].first, "enter");
  EXPECT_GE(modes[0].second, 7000);
  EXPECT_EQ(modes[1].first, "leave0");
  EXPECT_GE(modes[1].second, 12500);
  EXPECT_EQ(modes[3].first, "leave0");
  EXPECT_GE(modes[3].second, 14500);
  EXPECT_GT(page_stop, 15500) << "the story goes on after the screen";

  auto read = [](const fs::path& path) {
    const std::string png = test::ReadFile(path.string());
    return DecodePng(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  };
  auto finished = read(done), reopened = read(again);
  ASSERT_TRUE(finished && reopened);
  EXPECT_TRUE(finished->pixels == reopened->pixels)
      << "opened again, the screen shows the stored levels at once";
  const fs::path golden = fs::path(NEM_SOURCE_DIR) / "tests/e2e/stigma/screen.png";
  if (std::getenv("NEM_UPDATE_GOLDEN")) {
    fs::create_directories(golden.parent_path());
    fs::copy_file(done, golden, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "rewrote " << golden;
  }
  auto reference = read(golden);
  ASSERT_TRUE(reference) << "no reference picture " << golden;
  size_t different = 0;
  for (size_t i = 0; i < std::min(reference->pixels.size(), finished->pixels.size()); ++i)
    different += reference->pixels[i] != finished->pixels[i];
  EXPECT_TRUE(reference->width == finished->width && reference->height == finished->height && different == 0)
      << different << " pixels differ from " << golden << "; the new picture is " << done;
}

}  // namespace
}  // namespace nem
