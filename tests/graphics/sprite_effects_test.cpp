// Sprite effects of `ef` and `efex` stepped by the periodic update: positions on the way and at
// the end, step counts, the quake's signs, the queued moves, and bad input.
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

constexpr uint32_t kGround = 0x204080, kBlue = 0x0000FF;

class SpriteEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    nem->resources.InitPaths(platform.ProgramPath());
    ASSERT_TRUE(nem->images.AllocateBuffers());
    ASSERT_TRUE(nem->screens.Create());
    scene().CreateTable(4);
    test::WriteFile(dir / "GRP/ground.bmp", test::Solid24(1280, 720, kGround));
    test::WriteFile(dir / "GRP/box.bmp", test::Solid24(100, 100, kBlue));
    test::WriteFile(dir / "GRP/wide.bmp", test::Solid24(200, 50, kBlue));
    scene().ShowBackground("ground", 0, 0, false);
    scene().ShowCharacter(1, 500, "box", 300, 0, 0);
    scene().Ud(0, 0, {});
    scene().ScreenUpdate();
  }
  Scene& scene() { return nem->scene; }
  uint32_t Front(int x, int y) { return nem->screens.front().pixels()[y * 1280 + x] & 0xFFFFFF; }
  void Advance(uint32_t ms) { platform.clock().Sleep(ms); }
  int UpdatesToEnd(int limit = 200) {
    for (int n = 1; n <= limit; ++n) {
      scene().ScreenUpdate();
      if (scene().CurrentEffect() == 0) return n;
      Advance(33);
    }
    return -1;
  }
  // The top-left corner of the blue box on the front screen (searched near where it stands).
  std::pair<int, int> BoxCorner() {
    for (int y = 250; y < 450; ++y)
      for (int x = 450; x < 650; ++x)
        if (Front(x, y) == kBlue) return {x, y};
    return {-1, -1};
  }

  test::TempDir dir;
  platform::headless::HeadlessPlatform platform{test::GameOptions(dir.path())};
  CAppBase app{platform};
  std::unique_ptr<CNemBase> nem = std::make_unique<CNemBase>(app);
};

TEST_F(SpriteEffects, SlideIsHalfWayAtHalfTimeAndStoresOnlyItsCoordinate) {
  EfArgs a;
  a.sprite = 1, a.type = 1, a.a3 = 500, a.a4 = 320, a.a5 = 200, a.d = 1000;
  ASSERT_EQ(scene().Ef(a), Scene::EffectResult::kStarted);
  EXPECT_EQ(scene().CurrentEffect(), 39);
  EXPECT_EQ(nem->script.wait_state, 1u);
  Advance(500);
  scene().ScreenUpdate();
  // Drawn 100 pixels on, at the y of the command.
  EXPECT_EQ(Front(600, 320), kBlue);
  EXPECT_EQ(Front(599, 419), kGround);  // left of the box, since the box's earlier place was redrawn
  EXPECT_EQ(Front(699, 419), kBlue);
  Advance(500);
  scene().ScreenUpdate();
  EXPECT_EQ(scene().CurrentEffect(), 0);
  EXPECT_EQ(scene().Sprite(1)->x, 700);
  EXPECT_EQ(scene().Sprite(1)->y, 300);  // the table keeps its y
  EXPECT_EQ(Front(750, 350), kBlue);
  EXPECT_EQ(Front(550, 350), kGround);
  EXPECT_EQ(nem->script.wait_state, 0u);

  // A duration of 0 is 1000 ms.
  a.a3 = 700, a.d = 0;
  scene().Ef(a);
  Advance(999);
  scene().ScreenUpdate();
  EXPECT_NE(scene().CurrentEffect(), 0);
  Advance(1);
  scene().ScreenUpdate();
  EXPECT_EQ(scene().Sprite(1)->x, 900);
}

TEST_F(SpriteEffects, StepCountsOfShakesQuakesAndDeformations) {
  struct Case {
    int32_t sprite, type, a3, a4, a5;
    int updates;
  } cases[] = {
      {-1, 11, 0, 0, 0, 6},                            // shake left-right, whatever the duration
      {1, 12, 0, 0, 0, 6},                             //
      {-1, 16, 0, 0, 0, 4},                            // shake round
      {-1, 18, 8, 8, 20, 1},                           // a quake shorter than one update has no step
      {-1, 18, 8, 8, 330, 11},                         // 10 steps, then the end
      {-1, 20, 0, 0, 0, 16},                           // squash and stretch
      {1, 25, 0, 0, 0, 16},    {-1, 28, 0, 0, 0, 16},  // the tear
      {-1, 29, 6, 6, 99, 4},                           // zoom quake
  };
  for (const Case& c : cases) {
    EfArgs a;
    a.sprite = c.sprite, a.type = c.type, a.a3 = c.a3, a.a4 = c.a4, a.a5 = c.a5;
    ASSERT_EQ(scene().Ef(a), Scene::EffectResult::kStarted) << c.type;
    EXPECT_EQ(UpdatesToEnd(), c.updates) << c.type;
    EXPECT_EQ(nem->script.wait_state, 0u) << c.type;
    // The picture is back as it was.
    EXPECT_EQ(BoxCorner(), std::make_pair(500, 300)) << c.type;
    EXPECT_EQ(Front(10, 10), kGround) << c.type;
  }
}

TEST_F(SpriteEffects, QuakeFlipsTheSignOfItsLargerAmplitudeEveryStep) {
  struct Case {
    int32_t ax, ay;
    int sx[4], sy[4];  // the signs of the offset at steps 0 ... 3
  } cases[] = {
      {10, 4, {-1, 1, -1, 1}, {-1, -1, 1, 1}},
      {4, 10, {-1, -1, 1, 1}, {-1, 1, -1, 1}},
  };
  for (const Case& c : cases) {
    EfArgs a;
    a.sprite = 1, a.type = 18, a.a3 = c.ax, a.a4 = c.ay, a.a5 = 3300;
    scene().Ef(a);
    for (int k = 0; k < 4; ++k) {
      scene().ScreenUpdate();
      const auto [x, y] = BoxCorner();
      const int dx = x - 500, dy = y - 300;
      EXPECT_EQ(dx > 0 ? 1 : -1, c.sx[k]) << c.ax << " step " << k << " dx " << dx;
      EXPECT_EQ(dy > 0 ? 1 : -1, c.sy[k]) << c.ax << " step " << k << " dy " << dy;
      EXPECT_EQ(std::abs(dx), static_cast<int>(c.ax - c.ax / 100.0 * k)) << k;
      Advance(33);
    }
    nem->text_mode = kTextSkipAll;
    EXPECT_EQ(UpdatesToEnd(), 1);
    nem->text_mode = kTextTyping;
  }
}

TEST_F(SpriteEffects, QueuedMovesPlayTogetherAndTheLastOneHides) {
  scene().ShowCharacter(2, 100, "box", 100, 0, 0);
  scene().Ud(0, 0, {});
  scene().ScreenUpdate();
  EfexArgs move;
  move.sprite = 2, move.type = 13, move.a3 = 300, move.a4 = 100;
  ASSERT_EQ(scene().Efex(move), Scene::EffectResult::kStarted);
  EfexArgs down;
  down.sprite = 1, down.type = 11, down.a3 = 0xFFF3, down.a4 = 400;  // NON: only y moves
  scene().Efex(down);
  EXPECT_EQ(scene().CurrentEffect(), 0);
  EXPECT_EQ(nem->script.wait_state, 0u);  // queuing does not hold the script
  EfexArgs play;
  play.type = 1, play.a3 = 1000;
  scene().Efex(play);
  EXPECT_EQ(scene().CurrentEffect(), 65);
  EXPECT_EQ(nem->script.wait_state, 1u);
  Advance(500);
  scene().ScreenUpdate();
  EXPECT_EQ(Front(200, 100), kBlue);  // sprite 2 half-way from 100 to 300
  EXPECT_EQ(Front(150, 150), kGround);
  EXPECT_EQ(Front(550, 350), kBlue);  // sprite 1 half-way from 300 to 400
  EXPECT_EQ(Front(550, 349), kGround);
  Advance(500);
  scene().ScreenUpdate();
  for (int i = 0; i < EffectQueue::kSlots; ++i) EXPECT_EQ(scene().effects.Slot(i).effect, 0);
  EXPECT_FALSE(scene().Sprite(2)->HasPicture());
  EXPECT_EQ(Front(350, 150), kGround);
  EXPECT_EQ(scene().Sprite(1)->x, 500);
  EXPECT_EQ(scene().Sprite(1)->y, 400);
  EXPECT_EQ(Front(550, 450), kBlue);
  EXPECT_EQ(nem->script.wait_state, 0u);
}

TEST_F(SpriteEffects, MovesFadesAndHalfTurnEndWhereTheyShould) {
  // Move (5), move with fade-out then hide (7), vanish with a double image (9), half turn (30).
  EfArgs a;
  a.sprite = 1, a.type = 5, a.a3 = 700, a.a4 = 200, a.d = 300;
  scene().Ef(a);
  UpdatesToEnd();
  EXPECT_EQ(scene().Sprite(1)->x, 700);
  EXPECT_EQ(scene().Sprite(1)->y, 200);
  a.type = 9, a.a7 = 40;
  scene().Ef(a);
  Advance(150);
  scene().ScreenUpdate();
  EXPECT_EQ(scene().CurrentEffect(), 47);
  UpdatesToEnd();
  EXPECT_FALSE(scene().Sprite(1)->HasPicture());

  // The half turn's centre is counted from the anchor point.
  scene().Configure(1, 6, 1, 0);
  scene().ShowCharacter(1, 640, "wide", 300, 0, 0);
  scene().Ud(0, 0, {});
  scene().ScreenUpdate();
  a = EfArgs{};
  a.sprite = 1, a.type = 30, a.a3 = 0, a.a4 = 25, a.a5 = 1, a.d = 400;
  scene().Ef(a);
  EXPECT_EQ(scene().effects.Current().a, 100);
  Advance(200);
  scene().ScreenUpdate();
  // A quarter turn of 200 x 50 about its middle stands 50 wide and (inside its rectangle) 50 high.
  EXPECT_EQ(Front(640, 325), kBlue);
  EXPECT_EQ(Front(560, 325), kGround);
  UpdatesToEnd();
  EXPECT_FALSE(scene().Sprite(1)->HasPicture());
}

TEST_F(SpriteEffects, BadInputStartsNothingAndSkippingEndsAtOnce) {
  EfArgs a;
  a.sprite = 9, a.type = 1, a.a5 = 100;
  EXPECT_EQ(scene().Ef(a), Scene::EffectResult::kBadSprite);
  a.sprite = -1;  // a slide needs a sprite
  EXPECT_EQ(scene().Ef(a), Scene::EffectResult::kBadSprite);
  for (int32_t type : {0, 10, 13, 14, 15, 31, -4}) {
    a.sprite = 1, a.type = type;
    EXPECT_EQ(scene().Ef(a), Scene::EffectResult::kNothing) << type;
  }
  EfexArgs e;
  e.sprite = 77, e.type = 11;
  EXPECT_EQ(scene().Efex(e), Scene::EffectResult::kBadSprite);
  e.type = 5;
  EXPECT_EQ(scene().Efex(e), Scene::EffectResult::kNothing);
  EXPECT_EQ(scene().CurrentEffect(), 0);
  EXPECT_EQ(nem->script.wait_state, 0u);

  nem->text_mode = kTextSkipRead;
  for (int32_t type : {1, 2, 3, 4, 5, 7, 9, 11, 12, 16, 17, 18, 19, 20, 24, 27, 28, 29, 30}) {
    scene().ShowCharacter(1, 500, "box", 300, 0, 0);
    a = EfArgs{};
    a.sprite = type == 11 || type == 28 ? -1 : 1, a.type = type, a.a3 = 520, a.a4 = 300, a.a5 = 990,
    a.d = 5000;
    ASSERT_EQ(scene().Ef(a), Scene::EffectResult::kStarted) << type;
    EXPECT_EQ(UpdatesToEnd(), 1) << type;
  }
}

}  // namespace
}  // namespace nem
