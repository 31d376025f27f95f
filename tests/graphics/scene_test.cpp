// The scene on the headless platform: sprites placed and drawn, composition and the cut.
#include "graphics/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "core/sound.h"
#include "graphics/image_encode.h"
#include "graphics/image_loader.h"
#include "graphics/image_record.h"
#include "graphics/screens.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "script/script_engine.h"
#include "support/headless_test.h"
#include "support/test_pictures.h"

namespace nem {
namespace {

// ---- tiny picture files ------------------------------------------------------------------------

void Put16(std::string& s, size_t at, uint32_t v) {
  // Stores the low byte first, so 0x1234 becomes 34 12. It overwrites bytes in place and never
  // grows the string, so `at + 1` must already lie inside it.
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
using test::Put32;
using test::Solid24;
std::string Header(int32_t w, int32_t h, int kind) {
  return test::PictureHeader(w, h, kind);
}

// An opaque alpha-run stream of w x h pixels of one colour (literal runs only).
std::string OpaqueRun(int32_t w, int32_t h, uint32_t rgb) {
  // Colour bytes go out lowest first: 0xFF0000 is written as 00 00 FF.
  std::string bytes;
  for (int32_t i = 0; i < w * h; ++i) {
    bytes += static_cast<char>(rgb);
    bytes += static_cast<char>(rgb >> 8);
    bytes += static_cast<char>(rgb >> 16);
  }
  std::string out;
  // Each run is the byte 255, a one-byte count and that many colour bytes, which is why a run
  // stops at 255. As 255 is 85 x 3, no pixel is split between runs. A 16 x 16 picture has 768
  // bytes and gives runs of 255, 255, 255 and 3, or 776 bytes in all.
  for (size_t at = 0; at < bytes.size(); at += 255) {
    const size_t n = std::min<size_t>(255, bytes.size() - at);
    out += static_cast<char>(255);
    out += static_cast<char>(n);
    out += bytes.substr(at, n);
  }
  return out;
}

// A 16 x 16 red face with one group (8 x 4 at 4, 4) whose part is blue, animated by `mode` through
// `entries` (0 the base, 1 the part). The default is an eye that blinks: open, closed, open.
std::string BlinkingFace(int mode = 1, std::vector<uint16_t> entries = {0, 1, 0}) {
  std::string table;
  // Appends one animation record: a zero byte, the mode, a 16-bit entry count, then the 16-bit
  // entries. Mode 1 with {0, 1, 0} gives 00 01 03 00 00 00 01 00 00 00. The parameters hide the
  // outer ones of the same names, so the base's record can differ from the caller's.
  auto record = [&](int mode, std::vector<uint16_t> entries) {
    std::string r(4 + 2 * entries.size(), '\0');
    r[1] = static_cast<char>(mode);
    Put16(r, 2, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) Put16(r, 4 + 2 * i, entries[i]);
    table += r;
  };
  // The base's record comes first and group 1's second, in the order of the group numbers.
  record(0, {0});
  record(mode, entries);
  // A part starts with 17 bytes: x, y, width and height as 32-bit values, then the group number.
  // Part 0 keeps zeros for its position and group, which makes it the base at the picture's
  // corner.
  std::string part0(17, '\0'), part1(17, '\0');
  Put32(part0, 8, 16);
  Put32(part0, 12, 16);
  part0 += OpaqueRun(16, 16, 0xFF0000);
  Put32(part1, 0, 4);
  Put32(part1, 4, 4);
  Put32(part1, 8, 8);
  Put32(part1, 12, 4);
  part1[16] = 1;
  part1 += OpaqueRun(8, 4, 0x0000FF);
  std::string s = Header(16, 16, 2);
  std::string multi(12, '\0');
  Put16(multi, 2, 2);  // G
  Put16(multi, 4, 2);  // F
  Put32(multi, 8, static_cast<uint32_t>(table.size()));
  s += multi;
  // Offsets count from the start of the file. At this point `s` holds both headers, so the first
  // part follows after the 8 bytes of the two offsets and the table. The sum must match the order
  // of the pieces in the return statement.
  const size_t first = s.size() + 8 + table.size();
  std::string offsets(8, '\0');
  Put32(offsets, 0, static_cast<uint32_t>(first));
  Put32(offsets, 4, static_cast<uint32_t>(first + part0.size()));
  return s + offsets + table + part0 + part1;
}

// Drops the top byte, so that comparisons look at colour and ignore alpha.
uint32_t Rgb(uint32_t pixel) {
  return pixel & 0xFFFFFF;
}

class SceneTest : public ::testing::Test {
 protected:
  // Five sprites give the valid numbers 0 to 4; several tests rely on 5 being out of range.
  void SetUp() override {
    nem->resources.InitPaths(platform.ProgramPath());
    ASSERT_TRUE(nem->images.AllocateBuffers());
    ASSERT_TRUE(nem->screens.Create());
    scene().CreateTable(5);
  }
  // Pictures go under GRP/ with their extension, while the scene is asked for them by the bare
  // name.
  void Picture(const std::string& name, const std::string& bytes) {
    test::WriteFile(dir / ("GRP/" + name), bytes);
  }
  Scene& scene() { return nem->scene; }
  // Front reads the engine's own front screen and Shown the picture the platform last received.
  // Comparing the two tells drawing apart from presenting.
  uint32_t Front(int x, int y) { return nem->screens.front().pixels()[y * 1280 + x]; }
  uint32_t Shown(int x, int y) { return platform.picture()[y * 1280 + x]; }
  // What the interpreter does around a sprite command: the picture waits for its transition.
  void Changed() { nem->script.picture_change = 1; }
  void Advance(uint32_t ms) { platform.clock().Sleep(ms); }

  // The declaration order matters: the platform is built from the directory's path, the app from
  // the platform and the engine from the app. Destruction runs the other way round.
  test::TempDir dir;
  platform::headless::HeadlessPlatform platform{test::GameOptions(dir.path())};
  CAppBase app{platform};
  std::unique_ptr<CNemBase> nem = std::make_unique<CNemBase>(app);
};

TEST_F(SceneTest, CharacterPositionFollowsXCodeAndAnchor) {
  // The width of 400 makes the anchors visible: anchor 0 uses the x as it is, 1 subtracts half the
  // width (640 - 200 = 440) and 2 all of it (640 - 400 = 240). The last case depends on the one
  // before it, since NON keeps the sprite's current x of 240.
  Picture("c400.bmp", Solid24(400, 10, 0x00FF00));
  struct Case {
    int anchor;
    int32_t x_code;
    int32_t expected;
  } cases[] = {{1, xcode::kCenter, 440}, {2, xcode::kRight, 559},  {0, xcode::kLeft, 320},
               {1, 100, -100},           {2, xcode::kCenter, 240}, {0, xcode::kNon, 240}};
  for (const Case& c : cases) {
    scene().Configure(1, 6, c.anchor, 0);
    scene().ShowCharacter(1, c.x_code, "c400", 7, 0, 0);
    EXPECT_EQ(scene().Sprite(1)->x, c.expected) << c.anchor << " " << c.x_code;
    EXPECT_EQ(scene().Sprite(1)->y, 7);
  }
  // NON on a sprite without a picture warns and still loads.
  EXPECT_TRUE(test::LogRecords(platform, "msgbox").empty());
  // Sprite 2 has never had a picture, so there is no x to keep. The empty log checked just before
  // proves that the one message comes from this call.
  scene().ShowCharacter(2, xcode::kNon, "c400", 0, 0, 0);
  EXPECT_EQ(test::LogRecords(platform, "msgbox").size(), 1u);
  EXPECT_TRUE(scene().Sprite(2)->HasPicture());
  // A layer-3 sprite cannot be shown by the character command: it is hidden.
  scene().Configure(1, 4, 3, 0);
  // Sprite 1 still holds the picture from the loop, so its absence afterwards shows that the call
  // removed it.
  scene().ShowCharacter(1, xcode::kCenter, "c400", 0, 0, 0);
  EXPECT_FALSE(scene().Sprite(1)->HasPicture());
}

TEST_F(SceneTest, ConfigureChecksTheNumberAndNormalisesValues) {
  EXPECT_FALSE(scene().Configure(5, 2, 1, 1));
  EXPECT_FALSE(scene().Configure(-2, 2, 1, 1));
  // For a single sprite a layer of 7 is out of range and becomes 0, while a blend of 5 is accepted
  // unchanged.
  EXPECT_TRUE(scene().Configure(1, 4, 7, 0));
  EXPECT_EQ(scene().Sprite(1)->layer, 0);
  EXPECT_TRUE(scene().Configure(1, 5, 5, 0));
  EXPECT_EQ(scene().Sprite(1)->blend, 5);
  // -1 addresses sprites 1 and up and stores layer and blend as given.
  EXPECT_TRUE(scene().Configure(-1, 4, 7, 0));
  EXPECT_EQ(scene().Sprite(0)->layer, 0);
  EXPECT_EQ(scene().Sprite(4)->layer, 7);
  // The anchor is checked even when addressed through -1: the 9 is not stored, unlike the layer of
  // 7 above.
  EXPECT_TRUE(scene().Configure(-1, 6, 9, 0));
  EXPECT_EQ(scene().Sprite(3)->anchor, 0);
}

TEST_F(SceneTest, TableCountNoGameNeedsIsCut) {
  scene().CreateTable(1000000);
  EXPECT_EQ(scene().SpriteCount(), 4096);
  EXPECT_TRUE(scene().Configure(4095, 2, 7, 8));
  EXPECT_FALSE(scene().Configure(4096, 2, 7, 8));
  // A count of 0 leaves the existing table in place.
  scene().CreateTable(0);
  EXPECT_EQ(scene().SpriteCount(), 4096);
}

TEST_F(SceneTest, NarrowBackgroundLeavesBlackBarsAfterTheCut) {
  Picture("wide.bmp", Solid24(1024, 720, 0x3366CC));
  scene().ShowBackground("wide", 0, 0, false);
  scene().Ud(0, 0, {});
  // Ud only prepares the change; the script stays in its wait state until a ScreenUpdate has
  // carried it out.
  EXPECT_EQ(nem->script.wait_state, 1u);
  scene().ScreenUpdate();
  EXPECT_EQ(Rgb(Shown(10, 10)), 0x3366CCu);
  EXPECT_EQ(Rgb(Shown(1023, 719)), 0x3366CCu);
  EXPECT_EQ(Rgb(Shown(1024, 0)), 0u);
  EXPECT_EQ(Rgb(Shown(1279, 719)), 0u);
}

TEST_F(SceneTest, CutShowsTheNewSceneOnlyAfterTheTransition) {
  Picture("a.bmp", Solid24(1280, 720, 0xAA0000));
  Picture("b.bmp", Solid24(1280, 720, 0x00BB00));
  Picture("c.bmp", Solid24(100, 100, 0x0000CC));
  scene().ShowBackground("a", 0, 0, false);
  scene().Ud(0, 0, {});
  scene().ScreenUpdate();
  EXPECT_EQ(Rgb(Shown(640, 360)), 0xAA0000u);
  EXPECT_EQ(scene().CurrentEffect(), 0);
  EXPECT_EQ(nem->script.wait_state, 0u);

  scene().ShowBackground("b", 0, 0, false);
  scene().ShowCharacter(1, 600, "c", 300, 0, 0);
  // With the change flagged, the next ScreenUpdate must keep presenting the old picture although
  // the sprites already hold the new ones.
  Changed();
  scene().ScreenUpdate();
  EXPECT_EQ(Rgb(Shown(640, 360)), 0xAA0000u);

  nem->script.wait_state = 0x80000000u | 0;
  // Ud clears the flag and puts the cut in the queue. The following ScreenUpdate performs it,
  // empties the queue and sets the wait state back to 0.
  scene().Ud(0, 0, {});
  EXPECT_EQ(nem->script.picture_change, 0);
  EXPECT_EQ(scene().CurrentEffect(), effect::kCut);
  scene().ScreenUpdate();
  EXPECT_EQ(Rgb(Shown(10, 10)), 0x00BB00u);
  // The character covers x 600 to 699 and y 300 to 399, so this pixel lies inside it, while (10,
  // 10) shows the background alone.
  EXPECT_EQ(Rgb(Shown(650, 350)), 0x0000CCu);
  EXPECT_EQ(Rgb(nem->screens.window().pixels()[350 * 1280 + 650]), 0x0000CCu);
  EXPECT_EQ(scene().CurrentEffect(), 0);
  EXPECT_EQ(nem->script.wait_state, 0u);
}

TEST_F(SceneTest, StillSceneDrawsAndPresentsNothing) {
  Picture("a.bmp", Solid24(1280, 720, 0xAA0000));
  scene().ShowBackground("a", 0, 0, false);
  scene().Ud(0, 0, {});
  scene().ScreenUpdate();
  // Marks both screens with colours the scene does not contain. A redraw would overwrite the front
  // mark, and presenting it would change the shown pixel.
  nem->screens.front().pixels()[0] = 0x123456;
  nem->screens.back().pixels()[0] = 0x654321;
  EXPECT_FALSE(scene().StepEffects());
  scene().ScreenUpdate();
  EXPECT_EQ(Front(0, 0), 0x123456u);
  EXPECT_EQ(Rgb(Shown(0, 0)), 0xAA0000u);
}

TEST_F(SceneTest, LayerRuleWarningNamesTheFirstNormalSpriteAfterASystemOne) {
  // Layer 1 makes sprite 2 a system sprite, while 3 and 4 stay normal behind it. Both break the
  // rule, but only one message appears and it names 3.
  scene().Configure(2, 4, 1, 0);
  scene().RedrawAllSprites();
  const auto boxes = test::LogRecords(platform, "msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["caption"], "NEM");
  EXPECT_EQ(boxes[0]["text"],
            "スプライトナンバー 3 より後のスプライトで通常スプライトを使用しています。\n"
            "システムスプライトを指定してください。");
}

// Each part of a part animation is drawn at its own size, also where it differs from its
// group's rectangle (that of the group's last part).
TEST_F(SceneTest, PartsOfAnotherSizeThanTheirGroupAreDrawn) {
  const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu;
  auto solid = [](int32_t w, int32_t h, uint32_t pixel) {
    return Bitmap32{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, pixel)};
  };
  struct Case {
    const char* what;
    std::vector<PartSpec> parts;
    std::vector<AnimRecordSpec> records;
    int probe_x, probe_y;    // a pixel inside the picture, which sits at (100, 100)
    uint32_t first, second;  // the two colours the pixel alternates between
  };
  // Record entries number the parts across the whole file, so {1, 2} alternates green and blue.
  // Group 1 starts one pixel to the right of the picture's corner, hence the probe at 101; the
  // second case swaps parts of the base itself and probes the corner.
  const Case cases[] = {
      {"group 1 of a 1x1 and a 2x1 part",
       {{0, 0, 0, solid(4, 2, red)}, {1, 0, 1, solid(1, 1, green)}, {1, 0, 1, solid(2, 1, blue)}},
       {{0, {0}}, {0, {1, 2}}},
       101,
       100,
       green,
       blue},
      {"a base group with a 2x1 part",
       {{0, 0, 0, solid(4, 2, red)}, {0, 0, 0, solid(2, 1, blue)}},
       {{0, {0, 1}}},
       100,
       100,
       red,
       blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = EncodeParts(c.parts, c.records);
    ASSERT_TRUE(file);
    Picture("parts.abm", std::string(file->begin(), file->end()));
    scene().ShowCharacter(1, 100, "parts", 100, 0, 0);
    ASSERT_EQ(scene().Sprite(1)->kind, 2);
    scene().Ud(0, 0, {});
    scene().ScreenUpdate();
    // The pixel's colour by its strong channels (blending at full opacity rounds 255 to 253).
    auto colour = [&](uint32_t pixel) {
      // Each channel above 200 becomes 255 and the others 0, and alpha is left out. 0xFFFD0000
      // thus becomes 0xFF0000, which can be compared with Rgb of the expected colour.
      uint32_t out = 0;
      for (int shift : {0, 8, 16})
        if (((pixel >> shift) & 0xFF) > 200) out |= 0xFFu << shift;
      return out;
    };
    std::vector<uint32_t> seen;
    for (int i = 0; i < 4; ++i) {
      Advance(33);
      ASSERT_TRUE(scene().IdleUpdate());
      seen.push_back(colour(Front(c.probe_x, c.probe_y)));
    }
    for (size_t i = 0; i < seen.size(); ++i) {
      // Which colour comes first is left open; what counts is that every update shows one of the
      // two and never the same one twice running.
      EXPECT_TRUE(seen[i] == Rgb(c.first) || seen[i] == Rgb(c.second)) << "update " << i << ": " << seen[i];
      if (i > 0) {
        EXPECT_NE(seen[i], seen[i - 1]) << "update " << i;
      }
    }
    // Removes the picture so that the next case starts with sprite 1 empty.
    scene().HideCharacter(1);
  }
}

TEST_F(SceneTest, BlinkingEyeWaitsThenPlaysItsEntriesOnce) {
  Picture("face.abm", BlinkingFace());
  scene().ShowCharacter(1, 100, "face", 100, 0, 0);
  ASSERT_EQ(scene().Sprite(1)->kind, 2);
  scene().Ud(0, 0, {});
  scene().ScreenUpdate();
  // Eye pixel, and a face pixel outside the eye.
  std::vector<bool> closed;
  // A cycle lasts at most 128 open updates and one closed, so 600 updates hold at least four
  // blinks (4 x 129 = 516).
  for (int i = 0; i < 600; ++i) {
    Advance(33);
    ASSERT_TRUE(scene().IdleUpdate());
    // This pixel is at (1, 1) in the face, outside the eye, and must stay red throughout. The eye
    // pixel is at (6, 5), inside the 8 x 4 rectangle at (4, 4).
    EXPECT_GT((Front(101, 101) >> 16) & 0xFF, 200u);
    const uint32_t eye = Front(106, 105);
    closed.push_back((eye & 0xFF) > 200);
    if (!closed.back()) {
      EXPECT_GT((eye >> 16) & 0xFF, 200u);
    }
  }
  // Closed for single updates, open between for 2 ... 128 updates (the wait plus the last entry).
  int blinks = 0, open_run = 0;
  bool first = true;
  for (bool c : closed) {
    if (!c) {
      ++open_run;
      continue;
    }
    ++blinks;
    // The open run before the first blink began with the scene and not with a blink, so its length
    // is not checked. Two closed updates in a row would give a run of 0 and fail the lower bound.
    if (!first) {
      EXPECT_GE(open_run, 2);
      EXPECT_LE(open_run, 128);
    }
    first = false;
    open_run = 0;
  }
  EXPECT_GE(blinks, 4);
}

TEST_F(SceneTest, NewAnimatedCharacterWaitsForItsTransition) {
  Picture("a.bmp", Solid24(1280, 720, 0xAA0000));
  Picture("face.abm", BlinkingFace());
  scene().ShowBackground("a", 0, 0, false);
  scene().Ud(0, 0, {});
  scene().ScreenUpdate();
  scene().ShowCharacter(1, 100, "face", 100, 0, 0);
  Changed();
  for (int i = 0; i < 5; ++i) {
    // Time moves on, so animation steps fall due, yet none of them may bring the new character
    // onto the screen before Ud.
    Advance(33);
    scene().ScreenUpdate();
    EXPECT_EQ(Rgb(Shown(101, 101)), 0xAA0000u);
  }
  scene().Ud(0, 0, {});
  scene().ScreenUpdate();
  EXPECT_GT((Shown(101, 101) >> 16) & 0xFF, 200u);
  EXPECT_LT(Shown(101, 101) & 0xFF, 10u);
}

// The pattern wait polls the input, so it runs on a started engine.
class PatternWait : public ::testing::Test {
 protected:
  // The start script has to exist before Startup runs. The sprite table is created afterwards, in
  // the engine that the app itself holds.
  void SetUp() override {
    test::WriteFile(dir / "txt/START.TXT", Utf8ToSjis("::START\r\n::END\r\n"));
    ASSERT_TRUE(app.Startup());
    scene().CreateTable(3);
  }
  Scene& scene() { return app.nem().scene; }
  uint32_t Now() { return platform.clock().TimeGetTime(); }

  test::TempDir dir;
  platform::headless::HeadlessPlatform platform{test::GameOptions(dir.path())};
  CAppBase app{platform};
};

TEST_F(PatternWait, EndsWhenTheOldAnimationReachesTheNewFirstFrame) {
  // A kind-3 character with four frames: pattern 0 plays 0, 1, 2, 3; pattern 1 starts at 3.
  auto frames = [](ImageRecord& s) {
    s.name = "anim";
    s.kind = 3;
    s.width = s.height = 4;
    s.frame_count = 4;
    s.group_count = 2;
    s.pattern = s.position = 0;
    s.pixels.assign(64, 0xFF00FF00u);
    // Two records, each a mode, a count and 16-bit entries: pattern 0 has the four entries 0, 1,
    // 2, 3 and pattern 1 the two entries 3, 0. From position 0 the old pattern needs three steps
    // to reach frame 3.
    s.anim_table = {0, 0, 4, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0, 0, 2, 0, 3, 0, 0, 0};
  };
  struct Case {
    const char* what;
    int picture_change;  // 1: the new picture waits for its transition, nothing is drawn
  };
  for (const Case& c : {Case{"drawn", 0}, Case{"waiting for its transition", 1}}) {
    SCOPED_TRACE(c.what);
    // SelectPattern leaves the sprite on pattern 1, so each case has to set it up again.
    frames(*scene().Sprite(1));
    app.nem().script.picture_change = c.picture_change;
    const uint32_t start = Now();
    scene().SelectPattern(1, 1);
    // Three steps of a little over 63 ms, not the 150 of a wait that never ends.
    EXPECT_GE(Now() - start, 3 * 64u);
    EXPECT_LT(Now() - start, 6 * 64u);
    EXPECT_EQ(scene().Sprite(1)->pattern, 1);
    EXPECT_EQ(scene().Sprite(1)->position, 0);
  }
  // A part animation has no patterns to wait for (its group 1 starts with part 1).
  app.nem().script.picture_change = 0;
  ImageRecord& face = *scene().Sprite(2);
  face.name = "face";
  face.kind = 2;
  face.width = face.height = 8;
  face.frame_count = face.group_count = 2;
  face.parts = {std::vector<uint32_t>(64, 0xFFFF0000u), std::vector<uint32_t>(4, 0xFF0000FFu),
                std::vector<uint32_t>(4, 0xFFFF0000u)};
  face.groups.resize(2);
  face.groups[1] = {3, 0, 1, 0, 2, 2, 2, 2};
  face.anim_table = {0, 0, 1, 0, 0, 0, 0, 0, 3, 0, 1, 0, 0, 0, 1, 0};
  const uint32_t start = Now();
  scene().SelectPattern(2, 1);
  // The clock has not moved at all, yet the pattern is still changed.
  EXPECT_EQ(Now(), start);
  EXPECT_EQ(scene().Sprite(2)->pattern, 1);
}

TEST_F(SceneTest, EventPictureIsRecordedAsSeen) {
  Picture("ev01.bmp", Solid24(8, 8, 0x101010));
  // A colour other than 0 is set first so that the reset to 0 by the event picture can be seen.
  scene().fill_colour = 0x0000FF;
  scene().ShowBackground("ev01", 3, 4, true);
  const VarRecord* seen = nem->script.globals.Find("ev01");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->i, 1);
  EXPECT_EQ(scene().fill_colour, 0u);
  EXPECT_EQ(scene().Sprite(0)->x, 3);
}

// A voice that speaks for one character: sprites whose name begins with `speaking` are its
// character; `level` is its mouth (1 moving, 0 resting).
class SpeakingSound final : public ISoundSystem {
 public:
  bool Startup() override { return true; }
  void Shutdown() override {}
  void StopAll() override {}
  void StopChannel(int) override {}
  int VoiceLevel() const override { return level; }
  bool Speaks(std::string_view name) const override {
    // Every name starts with an empty string, so without the first test an empty `speaking` would
    // make all characters speak.
    return !speaking.empty() && name.starts_with(speaking);
  }
  void OnChannelEnded(int) override {}
  void StopForTitle() override {}
  std::string speaking;
  int level = 0;
};

class LipSyncTest : public SceneTest {
 protected:
  void SetUp() override {
    EngineParts parts;
    parts.sound = [this](const EngineServices&) {
      auto s = std::make_unique<SpeakingSound>();
      // The engine receives ownership; the fixture keeps a plain pointer to steer the voice, valid
      // only while that engine keeps the object.
      sound = s.get();
      return s;
    };
    // Replaces the fixture's default engine before the base SetUp runs, so that the paths,
    // buffers, screens and sprite table are set up in the engine with the test voice.
    nem = std::make_unique<CNemBase>(app, parts);
    SceneTest::SetUp();
  }
  SpeakingSound* sound = nullptr;
};

TEST_F(LipSyncTest, OnlyTheSpeakingCharactersMouthMoves) {
  // Two characters with a mouth (group 1, lip sync) whose one entry is the open mouth (blue).
  Picture("aa_face.abm", BlinkingFace(2, {1}));
  Picture("ga_face.abm", BlinkingFace(2, {1}));
  scene().ShowCharacter(1, 100, "aa_face", 100, 0, 0);
  scene().ShowCharacter(2, 300, "ga_face", 100, 0, 0);
  struct Case {
    const char* speaking;
    int level;
    bool aa_open, ga_open;
  };
  // The mouth opens only when the character speaks and the level is 1. The third case has a
  // speaker at rest, the fourth a level without a speaker.
  const Case cases[] = {
      {"aa", 1, true, false}, {"ga", 1, false, true}, {"aa", 0, false, false}, {"", 1, false, false}};
  for (const Case& c : cases) {
    sound->speaking = c.speaking;
    sound->level = c.level;
    scene().Ud(0, 0, {});
    scene().ScreenUpdate();
    auto open = [&](int x) { return (Front(x + 6, 105) & 0xFF) > 200; };
    EXPECT_EQ(open(100), c.aa_open) << c.speaking << c.level;
    EXPECT_EQ(open(300), c.ga_open) << c.speaking << c.level;
    // The group is enabled by who speaks and not by the level: with "aa" at level 0 it is 1
    // although the mouth stays closed.
    EXPECT_EQ(scene().Sprite(1)->groups[1].enabled, std::string(c.speaking) == "aa" ? 1 : 0);
    EXPECT_EQ(scene().Sprite(2)->groups[1].enabled, std::string(c.speaking) == "ga" ? 1 : 0);
  }
}

}  // namespace
}  // namespace nem
