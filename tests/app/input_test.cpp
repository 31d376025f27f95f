/*
 * Drives CKeyManager through a fake platform whose mouse, keys and window state the tests set
 * directly. It covers how buttons, keys and wheel messages turn into actions, how a press pins the
 * pointer position, and how the pointer is warped or glides to a target. The glide arithmetic is
 * tested alone through GlideStep and then on the real pointer thread, where the test has to wait
 * and lock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/key_manager.h"
#include "window_test_platform.h"

namespace nem {
namespace {

using platform::MsgType;
using test::Msg;

class Input : public ::testing::Test {
 protected:
  Input() : input(platform) {}
  void Mouse(int32_t x, int32_t y, bool left = false, bool right = false) {
    platform.input_.mouse = {left, right, {x, y}};
  }
  // Must stay declared before input: it is constructed first and destroyed last, so the manager
  // and its pointer thread do not outlive the platform they use.
  test::FakePlatform platform;
  CKeyManager input;
};

TEST_F(Input, ButtonsCountOnlyInsideThePointerAreaWhileKeysAlwaysDo) {
  input.SetPointerArea(1280, 720);
  struct {
    int32_t x, y;
    bool held;
  } cases[] = {{0, 0, true},       {1280, 720, true}, {-1, 100, false},
               {1281, 100, false}, {100, 721, false}, {100, -3, false}};
  for (const auto& c : cases) {
    Mouse(c.x, c.y);  // released first: a held button keeps the pointer where it was pressed
    // Both actions are queried with the buttons up, so that the previous case's hold ends and the
    // pointer is read afresh before the next press.
    input.Action(kActDecide);
    input.Action(kActCancel);
    Mouse(c.x, c.y, true, true);
    EXPECT_EQ(input.Action(kActDecide), c.held) << c.x << "," << c.y;
    EXPECT_EQ(input.Action(kActCancel), c.held) << c.x << "," << c.y;
  }
  // Moves the pointer outside the area, which shows that the keys below do not depend on it.
  Mouse(2000, 2000);
  for (int code : {key::kReturn, key::kNumEnter}) {
    platform.input_.Key(code, true);
    EXPECT_TRUE(input.Action(kActDecide));
    platform.input_.Key(code, false);
  }
  platform.input_.Key(key::kSpace, true);
  EXPECT_TRUE(input.Action(kActCancel));
  // Alt+Enter belongs to the display toggle.
  platform.input_.Key(key::kLAlt, true);
  platform.input_.Key(key::kReturn, true);
  EXPECT_FALSE(input.Action(kActDecide));
}

TEST_F(Input, ThePressPositionStaysWhileDecideIsHeld) {
  Mouse(100, 100, true);
  ASSERT_TRUE(input.Action(kActDecide));
  // Moves with the button still down; both the position IsHeld fills in and Pointer() must keep
  // the press point (100, 100).
  Mouse(400, 300, true);
  platform::Point out;
  EXPECT_TRUE(input.IsHeld(kActDecide, &out));
  EXPECT_EQ(out.x, 100);
  EXPECT_EQ(input.Pointer().y, 100);
  Mouse(400, 300, false);
  EXPECT_FALSE(input.Action(kActDecide));  // this query still sees the press point
  EXPECT_FALSE(input.Action(kActDecide));  // and the next one reads the pointer again
  EXPECT_EQ(input.Pointer().x, 400);
}

TEST_F(Input, EveryActionHasItsKeys) {
  const std::pair<uint32_t, std::vector<int>> table[] = {
      {kActUp, {200, 72}},    {kActDown, {208, 80}}, {kActLeft, {203, 75}},
      {kActRight, {205, 77}}, {kActShift, {54, 42}}, {kActControl, {157, 29}},
      {kActPageUp, {201}},    {kActPageDown, {209}}, {kActHome, {199}},
      {kActEnd, {207}},       {kActZ, {44}},         {kActX, {45}},
      {kActC, {46}},          {kActV, {47}},
  };
  for (const auto& [action, codes] : table) {
    EXPECT_FALSE(input.Action(action));
    for (int code : codes) {
      platform.input_.Key(code, true);
      EXPECT_TRUE(input.Action(action)) << action << " key " << code;
      // Released before the next code, so each key has to trigger the action alone.
      platform.input_.Key(code, false);
    }
  }
  EXPECT_FALSE(input.Action(3));  // not a single action
}

TEST_F(Input, TheWheelKeepsItsDeltaInTheHighHalf) {
  EXPECT_FALSE(input.Action(kActWheel));
  platform::Message wheel = Msg(MsgType::kMouseWheel);
  wheel.value = 1;
  EXPECT_EQ(input.OnMessage(wheel), 0);  // never consumed
  EXPECT_EQ(input.wheel, 0x10000);
  EXPECT_TRUE(input.Action(kActWheel));
  // Nothing of the first notch may remain: -2 alone is 0xFFFE0000, while a sum of 1 and -2 would
  // be 0xFFFF0000.
  wheel.value = -2;
  input.OnMessage(wheel);
  EXPECT_EQ(input.wheel, static_cast<int32_t>(0xFFFE0000u));
}

TEST(Glide, ReachesItsTargetInAHandfulOfStepsAndEndsExactlyOnIt) {
  // Covers both directions and a distance of 1, where a fractional step rounded down to 0 would
  // never arrive.
  for (const int32_t start : {100, -100, 1}) {
    GlideState g{0, 0, start, 0, true};
    int steps = 0;
    int32_t last = start;
    // The cap of 50 ends the loop if a glide stalls; the tighter limit of 8 is checked afterwards.
    while (g.gliding && steps < 50) {
      GlideStep(g);
      ++steps;
      EXPECT_LE(std::abs(g.current_x), std::abs(last));  // never overshoots or turns back
      last = g.current_x;
    }
    EXPECT_FALSE(g.gliding);
    EXPECT_LE(steps, 8) << start;
    EXPECT_EQ(g.current_x, 0);
    EXPECT_EQ(g.current_y, 0);
  }
  // The first step of 100 pixels moves 46 of them.
  GlideState g{100, 0, 0, 0, true};
  GlideStep(g);
  EXPECT_EQ(g.current_x, 46);
}

TEST_F(Input, AGlideNeedsThePermissionAndAnActiveWindowWhileAWarpAlwaysMoves) {
  Mouse(0, 0);
  // Each refusal lacks just one condition: first the active window, then the permission.
  platform.display_.active = false;
  EXPECT_FALSE(input.GlidePointer({100, 0}, true));
  platform.display_.active = true;
  EXPECT_FALSE(input.GlidePointer({100, 0}, false));
  EXPECT_FALSE(input.mouse().state().gliding);

  platform.display_.active = false;
  input.WarpPointer({30, 40});
  EXPECT_EQ(platform.input_.mouse.position.x, 30);
  EXPECT_EQ(platform.input_.mouse.position.y, 40);
}

TEST_F(Input, ThePointerThreadGlidesToTheTarget) {
  ASSERT_TRUE(input.Init());
  Mouse(0, 0);
  ASSERT_TRUE(input.GlidePointer({100, 50}, true));
  // The thread runs in real time, so the test polls and gives up after five seconds instead of
  // hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (input.mouse().state().gliding && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(input.mouse().state().gliding);
  // The pointer thread records warps too, so the list is read under its mutex.
  std::lock_guard lock(platform.display_.mutex);
  // Must be an ASSERT: back() on an empty vector is undefined.
  ASSERT_FALSE(platform.display_.warps.empty());
  EXPECT_LE(platform.display_.warps.size(), 8u);
  EXPECT_EQ(platform.display_.warps.back().x, 100);
  EXPECT_EQ(platform.display_.warps.back().y, 50);
}

}  // namespace
}  // namespace nem
