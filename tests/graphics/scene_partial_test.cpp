// The periodic update redraws only what the animated sprites change; the picture it presents
// must be the one a redraw of everything gives.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "graphics/image_record.h"
#include "graphics/scene.h"
#include "graphics/screens.h"
#include "graphics/script_buttons.h"
#include "platform/headless/headless_platform.h"

namespace nem {
namespace {

// Pixels that differ everywhere, with every alpha, so that a wrong offset or form shows.
std::vector<uint32_t> Noise(int32_t w, int32_t h, uint32_t seed) {
  std::vector<uint32_t> v(static_cast<size_t>(w) * h);
  uint32_t state = seed * 2654435761u + 1;
  for (auto& p : v) {
    state = state * 1664525u + 1013904223u;
    p = state;
  }
  return v;
}

void Still(ImageRecord& s, int kind, int32_t x, int32_t y, int32_t w, int32_t h, int blend, uint32_t seed) {
  s.name = "still";
  s.kind = static_cast<int8_t>(kind);
  s.x = static_cast<int16_t>(x);
  s.y = static_cast<int16_t>(y);
  s.width = static_cast<int16_t>(w);
  s.height = static_cast<int16_t>(h);
  s.blend = static_cast<int8_t>(blend);
  s.pixels = Noise(w, h, seed);
}

// Kinds 1 and 3: `frames` frames played in order.
void Frames(ImageRecord& s, int kind, int32_t x, int32_t y, int32_t w, int32_t h, int frames, int blend,
            uint32_t seed) {
  Still(s, kind, x, y, w, h * frames, blend, seed);
  s.name = "anim";
  s.height = static_cast<int16_t>(h);
  s.frame_count = static_cast<uint16_t>(frames);
  s.group_count = 1;
  s.anim_table = {0, 0, static_cast<uint8_t>(frames), 0};
  for (int f = 0; f < frames; ++f) s.anim_table.insert(s.anim_table.end(), {static_cast<uint8_t>(f), 0});
}

// Kind 2: a base with one group (an eye) cycling through its part and the base.
void Face(ImageRecord& s, int32_t x, int32_t y, int blend) {
  s.name = "face";
  s.kind = 2;
  s.x = static_cast<int16_t>(x);
  s.y = static_cast<int16_t>(y);
  s.width = 61;
  s.height = 47;
  s.blend = static_cast<int8_t>(blend);
  s.frame_count = 2;
  s.group_count = 2;
  s.parts = {Noise(61, 47, 7), Noise(13, 9, 8), Noise(13, 9, 9)};
  s.groups.resize(2);
  s.groups[1].enabled = 1;
  s.groups[1].x = 11;
  s.groups[1].y = 5;
  s.groups[1].width = 13;
  s.groups[1].height = 9;
  s.anim_table = {0, 0, 1, 0, 0, 0, 0, 0, 3, 0, 1, 0, 0, 0, 1, 0};
}

struct Engine {
  platform::headless::HeadlessPlatform platform;
  CAppBase app{platform};
  std::unique_ptr<CNemBase> nem = std::make_unique<CNemBase>(app);

  explicit Engine(int animated_kind13_blend) {
    EXPECT_TRUE(nem->screens.Create());
    Scene& scene = nem->scene;
    scene.CreateTable(8);
    Still(*scene.Sprite(0), 24, 0, 0, 1280, 720, 0, 1);
    // Odd and even widths, one cut by the left edge, one above the animated sprites.
    Still(*scene.Sprite(1), 32, -17, 90, 331, 240, 0, 2);
    Frames(*scene.Sprite(2), 1, 101, 77, 120, 90, 3, animated_kind13_blend, 3);
    Frames(*scene.Sprite(3), 3, 260, 150, 84, 70, 2, animated_kind13_blend, 4);
    Face(*scene.Sprite(4), 180, 120, 0);
    Still(*scene.Sprite(5), 32, 150, 100, 200, 101, 1, 5);
    Still(*scene.Sprite(6), 32, 207, 61, 33, 300, 4, 6);
    // A button away from the animation.
    ScriptButton button;
    Still(button.picture, 32, 900, 500, 60, 90, 0, 10);
    button.picture.name = "button";
    button.state = 0;
    nem->buttons.buttons().push_back(std::move(button));
    scene.RedrawAllSprites();
  }
  std::vector<uint32_t> Screen(VirtualScreen& s) {
    return std::vector<uint32_t>(s.pixels(), s.pixels() + 1280 * 720);
  }
};

TEST(ScenePartialUpdate, PresentsWhatAFullRedrawPresents) {
  // Alone: the kind-1 sprite is the only one over the background where it stands, so what lies
  // under it need not be drawn when it writes every pixel.
  for (bool alone : {false, true})
    for (int blend : {0, 1, 2, 4}) {
      SCOPED_TRACE(testing::Message() << "alone " << alone << " blend " << blend);
      Engine fast(blend), full(blend);
      if (alone)
        for (Engine* e : {&fast, &full})
          for (int i = 3; i <= 6; ++i) e->nem->scene.Sprite(i)->name.clear();
      for (int update = 0; update < 7; ++update) {
        SCOPED_TRACE(update);
        fast.nem->scene.ScreenUpdate();
        full.nem->scene.InvalidateComposition();
        full.nem->scene.ScreenUpdate();
        ASSERT_EQ(fast.platform.picture(), full.platform.picture());
        ASSERT_EQ(fast.Screen(fast.nem->screens.front()), full.Screen(full.nem->screens.front()));
        ASSERT_EQ(fast.Screen(fast.nem->screens.back()), full.Screen(full.nem->screens.back()));
        ASSERT_EQ(fast.Screen(fast.nem->screens.scene()), full.Screen(full.nem->screens.scene()));
      }
    }
}

// A part larger than its group's rectangle reaches past the picture; the partial update must
// redraw that far too, or what the part drew stays when the group's patch shows.
TEST(ScenePartialUpdate, PartsLargerThanTheirGroupAreRedrawnWhole) {
  Engine fast(0), full(0);
  for (Engine* e : {&fast, &full}) {
    ImageRecord& face = *e->nem->scene.Sprite(4);
    // Group 1 at (50, 40), 11 x 7; its part 11 x 120 reaches below every other animation.
    face.groups[1].x = 50;
    face.groups[1].y = 40;
    face.groups[1].width = 11;
    face.groups[1].height = 7;
    face.parts = {Noise(61, 47, 7), Noise(11, 120, 8), Noise(11, 7, 9)};
    face.part_sizes = {{61, 47}, {11, 120}};
    e->nem->scene.RedrawAllSprites();
  }
  for (int update = 0; update < 4; ++update) {
    SCOPED_TRACE(update);
    fast.nem->scene.ScreenUpdate();
    full.nem->scene.InvalidateComposition();
    full.nem->scene.ScreenUpdate();
    ASSERT_EQ(fast.platform.picture(), full.platform.picture());
  }
}

TEST(ScenePartialUpdate, RedrawsOnlyTheAnimatedRectangleUntilInvalidated) {
  Engine e(0);
  Scene& scene = e.nem->scene;
  scene.ScreenUpdate();
  uint32_t* front = e.nem->screens.front().pixels();
  const uint32_t far_pixel = front[700 * 1280 + 1200];
  // Drawn by someone else without saying so: the partial update keeps it ...
  front[700 * 1280 + 1200] = 0x12345678u;
  scene.ScreenUpdate();
  EXPECT_EQ(front[700 * 1280 + 1200], 0x12345678u);
  // ... and the next full composition puts the picture back.
  scene.InvalidateComposition();
  scene.ScreenUpdate();
  EXPECT_EQ(front[700 * 1280 + 1200], far_pixel);
}

TEST(ScenePartialUpdate, MovingASpriteRedrawsItsOldPlace) {
  Engine fast(0), full(0);
  for (Engine* e : {&fast, &full}) {
    e->nem->scene.ScreenUpdate();
    e->nem->scene.Sprite(5)->x = 600;
    e->nem->scene.Sprite(2)->y = 300;
  }
  fast.nem->scene.ScreenUpdate();
  full.nem->scene.InvalidateComposition();
  full.nem->scene.ScreenUpdate();
  EXPECT_EQ(fast.platform.picture(), full.platform.picture());
}

TEST(ScenePartialUpdate, AnimatedSceneKeepsTheScriptButtons) {
  Engine e(0);
  const uint32_t* front = e.nem->screens.front().pixels();
  const uint32_t* back = e.nem->screens.back().pixels();
  const uint32_t with_button = back[520 * 1280 + 920];
  ASSERT_NE(with_button, e.nem->scene.Sprite(0)->pixels[520 * 1280 + 920]);
  for (int update = 0; update < 3; ++update) {
    e.nem->scene.ScreenUpdate();
    EXPECT_EQ(front[520 * 1280 + 920], with_button);
    EXPECT_EQ(e.platform.picture()[520 * 1280 + 920], with_button);
  }
}

}  // namespace
}  // namespace nem
