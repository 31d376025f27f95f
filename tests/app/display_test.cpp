/*
 * Checks how points convert between window client coordinates and the 1280 x 720 game picture in
 * display modes 0, 1 and 2. Each test sets the fake desktop, builds a CWindow on it and then
 * switches modes, because the results depend on both. Two tests also attach a CKeyManager before
 * the first switch and read back the pointer position or the pointer area.
 */
#include <gtest/gtest.h>

#include "app/key_manager.h"
#include "app/window.h"
#include "window_test_platform.h"

namespace nem {
namespace {

struct Case {
  int mode;
  platform::Point client, game;
};

// Desktop 1920 x 1200: mode 1 letterboxes to 1920 x 1080 at top 60, mode 2 is offset (320, 240).
TEST(DisplayGeometry, ClientToGameAndBackInTheThreeModes) {
  test::FakePlatform platform;
  platform.display_.desktop = {1920, 1200, 32, 60};
  CWindow window(platform);
  // Mode 1 scales and drops fractions: client (3, 61) gives 3 * 1280 / 1920 = 2 and (61 - 60) *
  // 720 / 1080 = 0. Mode 2 subtracts the offset without clamping, so (10, 10) becomes negative.
  const Case cases[] = {
      {0, {100, 200}, {100, 200}},    {1, {0, 60}, {0, 0}},        {1, {960, 600}, {640, 360}},
      {1, {1919, 1139}, {1279, 719}}, {1, {3, 61}, {2, 0}},        {2, {320, 240}, {0, 0}},
      {2, {1599, 959}, {1279, 719}},  {2, {10, 10}, {-310, -230}},
  };
  for (const Case& c : cases) {
    window.StartInDisplayMode(c.mode);
    platform::Point p = c.client;
    window.ClientToGame(p);
    EXPECT_EQ(p.x, c.game.x) << "mode " << c.mode << " x " << c.client.x;
    EXPECT_EQ(p.y, c.game.y) << "mode " << c.mode << " y " << c.client.y;
  }
  // Game to client: width * x / 1280 + left in mode 1.
  window.StartInDisplayMode(1);
  const platform::Point back = window.GameToClient({641, 361});
  EXPECT_EQ(back.x, 961);
  EXPECT_EQ(back.y, 601);
}

TEST(DisplayGeometry, WarpMovesThePointerAtOnceInEveryMode) {
  test::FakePlatform platform;
  platform.display_.desktop = {1920, 1200, 32, 60};
  CWindow window(platform);
  CKeyManager input(platform);
  window.AttachInput(&input);
  // In mode 1, x is 576 * 1.5 = 864 and y is 410 * 1.5 + 60 = 675; mode 2 adds (320, 240).
  const std::pair<int, platform::Point> expected[] = {{0, {576, 410}}, {1, {864, 675}}, {2, {896, 650}}};
  for (const auto& [mode, client] : expected) {
    window.StartInDisplayMode(mode);
    input.WarpPointer(window.GameToClient({576, 410}));
    EXPECT_EQ(platform.input_.mouse.position.x, client.x) << mode;
    EXPECT_EQ(platform.input_.mouse.position.y, client.y) << mode;
    EXPECT_EQ(input.Pointer().x, client.x);
    EXPECT_EQ(input.Pointer().y, client.y);
  }
}

TEST(DisplayGeometry, PointerAreaFollowsTheMode) {
  test::FakePlatform platform;
  platform.display_.desktop = {1600, 1000, 32, 60};
  CWindow window(platform);
  CKeyManager input(platform);
  window.AttachInput(&input);
  // Indexed by mode. Both full-screen modes take the whole desktop, bars included; ending on mode
  // 0 shows that the area shrinks again.
  const int expected[3][2] = {{1280, 720}, {1600, 1000}, {1600, 1000}};
  for (int mode : {1, 2, 0}) {
    window.StartInDisplayMode(mode);
    EXPECT_EQ(input.area_width(), expected[mode][0]);
    EXPECT_EQ(input.area_height(), expected[mode][1]);
  }
}

}  // namespace
}  // namespace nem
