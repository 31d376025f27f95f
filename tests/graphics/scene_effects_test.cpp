// The effect queue's life in the scene: transitions and fades stepped by the periodic update,
// their ends, skipping and screen effects off, weather, and the transition log records.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/screens.h"
#include "resource/resources.h"
#include "script/script_engine.h"
#include "support/headless_test.h"
#include "support/test_pictures.h"

namespace nem {
namespace {

constexpr uint32_t kOld = 0x204080, kNew = 0x80C040;

uint32_t Rgb(uint32_t pixel) {
  return pixel & 0xFFFFFF;
}

// An 8-bit picture of w x h with every value `v` (a rule picture).
std::string Plain8(int32_t w, int32_t h, uint8_t v) {
  std::string s = test::PictureHeader(w, -h, 8);
  test::Put32(s, 10, 54 + 1024);
  std::string palette(1024, '\0');
  const int32_t row = (w + 3) & ~3;
  return s + palette + std::string(static_cast<size_t>(row) * h, static_cast<char>(v));
}

class SceneEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    nem->resources.InitPaths(platform.ProgramPath());
    ASSERT_TRUE(nem->images.AllocateBuffers());
    ASSERT_TRUE(nem->screens.Create());
    scene().CreateTable(4);
    Picture("old.bmp", test::Solid24(1280, 720, kOld));
    Picture("new.bmp", test::Solid24(1280, 720, kNew));
    Picture("half.msk", Plain8(1280, 720, 128));
    scene().ShowBackground("old", 0, 0, false);
    scene().Ud(0, 0, {});
    scene().ScreenUpdate();
    ASSERT_EQ(scene().CurrentEffect(), 0);
  }
  void Picture(const std::string& name, const std::string& bytes) {
    test::WriteFile(dir / ("GRP/" + name), bytes);
  }
  Scene& scene() { return nem->scene; }
  uint32_t Front(int x = 640, int y = 360) { return Rgb(nem->screens.front().pixels()[y * 1280 + x]); }
  void Advance(uint32_t ms) { platform.clock().Sleep(ms); }
  // The new background, then `ud`.
  void Change(int32_t type, int32_t d, std::string_view rule = {}) {
    scene().ShowBackground("new", 0, 0, false);
    nem->script.picture_change = 1;
    scene().Ud(type, d, rule);
  }
  // Periodic updates every 33 ms until the effect ends; the number of updates it took.
  int UpdatesToEnd(int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      scene().ScreenUpdate();
      if (scene().CurrentEffect() == 0) return n;
      Advance(33);
    }
    return -1;
  }

  test::TempDir dir;
  platform::headless::HeadlessPlatform platform{test::GameOptions(dir.path())};
  CAppBase app{platform};
  std::unique_ptr<CNemBase> nem = std::make_unique<CNemBase>(app);
};

TEST_F(SceneEffects, DurationsAndDefaults) {
  struct Case {
    int32_t type, d;
    uint32_t last_running_ms, ended_ms;  // the transition still runs at the first, has ended at the second
  } cases[] = {
      {1, 0, 999, 1000},    // 0 ms: 1000 ms
      {1, -5, 999, 1000},   // negative: the default too
      {2, 1000, 499, 500},  // the rule wipe ends after half its time
      {20, 300, 299, 300},  // a timed transition of the table
  };
  for (const Case& c : cases) {
    scene().ShowBackground("old", 0, 0, false);
    scene().Ud(0, 0, {});
    scene().ScreenUpdate();
    Change(c.type, c.d, c.type == 2 ? "half" : "");
    Advance(c.last_running_ms);
    scene().ScreenUpdate();
    EXPECT_NE(scene().CurrentEffect(), 0) << c.type << " " << c.d;
    EXPECT_EQ(nem->script.wait_state, 1u);
    Advance(c.ended_ms - c.last_running_ms);
    scene().ScreenUpdate();
    EXPECT_EQ(scene().CurrentEffect(), 0) << c.type << " " << c.d;
    EXPECT_EQ(Front(), kNew) << c.type;
    EXPECT_EQ(nem->script.wait_state, 0u);
  }
  // The blinds and combs count updates, not time: a step of 0 is 12, so the blinds take 12
  // updates; a comb's front runs from -12 until it has crossed the screen in steps of 12.
  const struct {
    int32_t type;
    int updates;
  } counted[] = {{10, 12}, {13, 12}, {15, 12 + 107}, {17, 12 + 60}};
  for (const auto [type, updates] : counted) {
    scene().ShowBackground("old", 0, 0, false);
    scene().Ud(0, 0, {});
    scene().ScreenUpdate();
    Change(type, 0);
    EXPECT_EQ(UpdatesToEnd(), updates) << type;
    EXPECT_EQ(Front(5, 5), kNew) << type;
  }
}

TEST_F(SceneEffects, CrossFadeDrawsBetweenTheTwoPictures) {
  Change(1, 1000);
  Advance(500);
  scene().ScreenUpdate();
  const uint32_t mid = Front();
  EXPECT_NE(mid, kOld);
  EXPECT_NE(mid, kNew);
  // Each colour byte lies between the old and the new one.
  for (int shift : {0, 8, 16}) {
    const uint32_t a = kOld >> shift & 0xFF, b = kNew >> shift & 0xFF, m = mid >> shift & 0xFF;
    EXPECT_GE(m, std::min(a, b));
    EXPECT_LE(m, std::max(a, b));
  }
  // The old picture stays in the window screen until the end.
  EXPECT_EQ(Rgb(nem->screens.window().pixels()[0]), kOld);
  Advance(500);
  scene().ScreenUpdate();
  EXPECT_EQ(Rgb(nem->screens.window().pixels()[0]), kNew);
}

TEST_F(SceneEffects, SkippingOrEffectsOffEndsEveryTransitionInItsFirstUpdate) {
  for (int mode : {0, 1, 2}) {
    for (int32_t type : {1,  2,  10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 24,
                         25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}) {
      nem->text_mode = mode == 0 ? kTextSkipRead : mode == 1 ? kTextSkipAll : kTextTyping;
      scene().screen_effects_off = mode == 2 ? 1 : 0;
      scene().ShowBackground("old", 0, 0, false);
      scene().Ud(0, 0, {});
      scene().ScreenUpdate();
      Change(type, 5000, "half");
      scene().ScreenUpdate();
      EXPECT_EQ(scene().CurrentEffect(), 0) << mode << " " << type;
      EXPECT_EQ(nem->script.wait_state, 0u) << mode << " " << type;
      // The "out" transitions (types 19, 21, 23) keep their own last picture instead.
      if (type != 19 && type != 21 && type != 23) {
        EXPECT_EQ(Front(), kNew) << mode << " " << type;
      }
    }
  }
}

TEST_F(SceneEffects, SpinOutLeavesItsLastPictureUntilTheNextUd) {
  Change(23, 400);
  Advance(200);
  scene().ScreenUpdate();
  Advance(170);
  scene().ScreenUpdate();
  ASSERT_NE(scene().CurrentEffect(), 0);
  std::vector<uint32_t> last(nem->screens.front().pixels(), nem->screens.front().pixels() + 1280 * 720);
  Advance(100);
  scene().ScreenUpdate();
  EXPECT_EQ(scene().CurrentEffect(), 0);
  EXPECT_EQ(nem->script.wait_state, 0u);
  EXPECT_EQ(nem->script.picture_change, 1);
  // Neither the end nor the following idle updates replace it.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::equal(last.begin(), last.end(), nem->screens.front().pixels()));
    Advance(33);
    scene().ScreenUpdate();
  }
  EXPECT_EQ(Rgb(nem->screens.window().pixels()[0]), Rgb(last[0]));
  scene().Ud(0, 0, {});
  scene().ScreenUpdate();
  EXPECT_EQ(Front(), kNew);
}

TEST_F(SceneEffects, FadesOutAndInWithTheirMarksAndLogRecords) {
  struct Case {
    int effect;
    uint32_t at_half;  // the colour at 500 ms of 1000
    uint32_t ended;    // the front screen at the end
    int mark;
  } cases[] = {
      {effect::kFadeOutBlack, 0x000000, 0x000000, 1},
      {effect::kFadeInBlack, 0x000000, kOld, 0},
      {effect::kFadeOutWhite, 0xA0C0FF, 0xFFFFFF, 2},
      {effect::kFadeInWhite, 0xA0C0FF, kOld, 0},
  };
  // kOld = 20 40 80: minus 128 clamps to 0 everywhere; plus 128 gives A0 C0 FF (red clamped).
  for (const Case& c : cases) {
    scene().ShowBackground("old", 0, 0, false);
    nem->script.transition_mark = 0;
    scene().Ud(0, 0, {});
    scene().ScreenUpdate();
    scene().Fade(c.effect, 0);  // 0 ms: 1000
    EXPECT_EQ(nem->script.wait_state, 1u);
    Advance(500);
    scene().ScreenUpdate();
    EXPECT_EQ(Front(), c.at_half) << c.effect;
    Advance(500);
    scene().ScreenUpdate();
    EXPECT_EQ(scene().CurrentEffect(), 0) << c.effect;
    EXPECT_EQ(Front(), c.ended) << c.effect;
    EXPECT_EQ(nem->script.transition_mark, c.mark) << c.effect;
    EXPECT_EQ(nem->script.wait_state, 0u);
  }
  // Each `ud` and fade logs its start and its end, by `ud` type or fade number.
  const auto records = test::LogRecords(platform, "transition");
  ASSERT_GE(records.size(), 4u);
  const auto& start = records[records.size() - 2];
  const auto& end = records.back();
  EXPECT_EQ(start["type"], effect::kFadeInWhite);
  EXPECT_EQ(start["op"], "start");
  EXPECT_EQ(end["type"], effect::kFadeInWhite);
  EXPECT_EQ(end["op"], "end");
}

TEST_F(SceneEffects, FadeInAfterFadeOutBringsInTheChangedPicture) {
  scene().Fade(effect::kFadeOutBlack, 200);
  Advance(200);
  scene().ScreenUpdate();
  ASSERT_EQ(nem->script.transition_mark, 1);
  scene().ShowBackground("new", 0, 0, false);
  scene().Fade(effect::kFadeInBlack, 200);
  EXPECT_EQ(nem->script.transition_mark, 0);
  Advance(100);
  scene().ScreenUpdate();
  EXPECT_EQ(Front(), 0x004000u);  // 80 C0 40 less 128
  Advance(100);
  scene().ScreenUpdate();
  EXPECT_EQ(Front(), kNew);
}

TEST_F(SceneEffects, LoadFadeRestoresTheSavedWaitState) {
  scene().ShowBackground("new", 0, 0, false);
  scene().RedrawAllSprites();
  const auto now = static_cast<int32_t>(platform.clock().TimeGetTime());
  scene().effects.Start(effect::kLoadFade, 0, 0, 0, 1280, 400, now, 0x10, kTextInstant);
  nem->script.wait_state = 1;
  Advance(200);
  scene().ScreenUpdate();
  EXPECT_EQ(scene().CurrentEffect(), effect::kLoadFade);
  EXPECT_NE(Front(), kOld);
  EXPECT_NE(Front(), kNew);
  Advance(200);
  scene().ScreenUpdate();
  EXPECT_EQ(scene().CurrentEffect(), 0);
  EXPECT_EQ(Front(), kNew);
  EXPECT_EQ(nem->script.wait_state, 0x10u);
}

TEST_F(SceneEffects, FallingWeatherLeavesNoTrailsOnATransitionThatDrawsByParts) {
  scene().Fall(1);
  for (int i = 0; i < 3; ++i) {
    Advance(33);
    scene().ScreenUpdate();
  }
  Change(10, 0);  // blinds: each step copies only the columns it opens
  for (int step = 0; step < 6; ++step) {
    Advance(33);
    scene().ScreenUpdate();
  }
  ASSERT_EQ(scene().CurrentEffect(), 9);
  // Outside the particles where they are now, every pixel is the old or the new picture.
  auto in_particle = [&](int x, int y) {
    for (const WeatherParticle& p : scene().weather.particles())
      if (x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height) return true;
    return false;
  };
  int stray = 0;
  for (int y = 0; y < 720; y += 2)
    for (int x = 0; x < 1280; ++x) {
      const uint32_t c = Front(x, y);
      if (c != kOld && c != kNew && !in_particle(x, y)) ++stray;
    }
  EXPECT_EQ(stray, 0);
}

TEST_F(SceneEffects, BadInputKeepsTheGameGoing) {
  // An unknown type is a cut.
  Change(50, 1000);
  EXPECT_EQ(scene().CurrentEffect(), effect::kCut);
  scene().ScreenUpdate();
  EXPECT_EQ(Front(), kNew);

  // A missing rule picture is reported; the wipe runs with the rule it had (here none) and ends.
  scene().ShowBackground("old", 0, 0, false);
  scene().Ud(0, 0, {});
  scene().ScreenUpdate();
  const size_t boxes = test::LogRecords(platform, "msgbox").size();
  Change(2, 200, "nothing");
  EXPECT_GT(test::LogRecords(platform, "msgbox").size(), boxes);
  EXPECT_TRUE(scene().rule.indices.empty());
  Advance(100);
  scene().ScreenUpdate();
  EXPECT_EQ(scene().CurrentEffect(), 0);
  EXPECT_EQ(Front(), kNew);

  // A rule of another size is stretched to the screen; a later missing one keeps it.
  Picture("small.msk", Plain8(64, 36, 7));
  Change(2, 200, "small");
  ASSERT_EQ(scene().rule.indices.size(), 1280u * 720u);
  EXPECT_EQ(scene().rule.indices[1280 * 719 + 1279], 7);
  UpdatesToEnd();
  Change(2, 200, "nothing");
  EXPECT_EQ(scene().rule.indices.size(), 1280u * 720u);
  UpdatesToEnd();
}

TEST_F(SceneEffects, WeatherFallsOverTheSceneUnlessEffectsAreOff) {
  auto differs = [&] {
    int n = 0;
    const uint32_t* f = nem->screens.front().pixels();
    for (int i = 0; i < 1280 * 720; ++i) n += Rgb(f[i]) != kOld;
    return n;
  };
  scene().screen_effects_off = 1;
  scene().Fall(1);
  for (int i = 0; i < 5; ++i) {
    Advance(33);
    scene().ScreenUpdate();
  }
  EXPECT_EQ(differs(), 0);
  const auto before = scene().weather.particles();
  EXPECT_EQ(before[0].y, scene().weather.particles()[0].y);
  scene().screen_effects_off = 0;
  for (int i = 0; i < 5; ++i) {
    Advance(33);
    scene().ScreenUpdate();
  }
  EXPECT_GT(differs(), 0);
  EXPECT_NE(before[0].y, scene().weather.particles()[0].y);
  // Weather goes on being drawn during a transition's steps.
  Change(1, 1000);
  Advance(100);
  scene().ScreenUpdate();
  EXPECT_EQ(scene().CurrentEffect(), effect::kCrossFade);
  // `fall 0` lets it fade away; then the still scene draws nothing more.
  UpdatesToEnd();
  scene().Fall(0);
  for (int i = 0; i < 30; ++i) {
    Advance(33);
    scene().ScreenUpdate();
  }
  EXPECT_EQ(scene().weather.state(), Weather::kOff);
}

}  // namespace
}  // namespace nem
