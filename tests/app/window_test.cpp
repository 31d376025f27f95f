/*
 * Tests the window's hook list and its display modes against the in-memory platform. The hook
 * tests share one log of ids, so both the order of calls and the hooks that were skipped can be
 * read from it. The mode tests drive a window with an attached input object, then compare the
 * window's own state with what the fake display recorded and with the input area. Time there is
 * virtual, so waits during a mode switch can be measured exactly.
 */
#include "app/window.h"

#include <gtest/gtest.h>

#include "app/key_manager.h"
#include "window_test_platform.h"

namespace nem {
namespace {

using platform::MsgType;
using test::Msg;

// A hook that records the messages it sees and can act on the list while it runs.
struct RecordingHook : IWinHook {
  RecordingHook(std::vector<int>& log, int id, intptr_t result = 0) : log(log), id(id), result(result) {}
  intptr_t OnMessage(const platform::Message&) override {
    log.push_back(id);
    // Runs after the id is logged, so anything a nested dispatch logs comes after this hook's own
    // entry.
    if (during) during();
    return result;
  }
  std::vector<int>& log;
  int id;
  intptr_t result;
  std::function<void()> during;
};

TEST(WinHookList, RunsInOrderAndStopsAtFirstNonZeroResult) {
  std::vector<int> log;
  RecordingHook a(log, 1), b(log, 2, 7), c(log, 3);
  CWinHookList list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  EXPECT_EQ(list.Dispatch(Msg(MsgType::kPaint)), 7);
  EXPECT_EQ(log, (std::vector<int>{1, 2}));

  list.Remove(&b);
  log.clear();
  EXPECT_EQ(list.Dispatch(Msg(MsgType::kPaint)), 0);
  EXPECT_EQ(log, (std::vector<int>{1, 3}));
}

TEST(WinHookList, HooksMayChangeTheListWhileADispatchRuns) {
  std::vector<int> log;
  RecordingHook a(log, 1), b(log, 2), c(log, 3), late(log, 4);
  CWinHookList list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  // The first hook removes itself and the third and adds a new one; a nested dispatch runs too.
  bool done = false;
  // The removed third hook never logs, although the outer dispatch had not reached it yet. The
  // nested dispatch logs 2 and 4, then the outer one continues with the same two, giving 1, 2, 4,
  // 2, 4. The done flag limits the changes to one round.
  a.during = [&] {
    if (done) return;
    done = true;
    list.Remove(&a);
    list.Remove(&c);
    list.Add(&late);
    list.Dispatch(Msg(MsgType::kPaint));
  };
  list.Dispatch(Msg(MsgType::kPaint));
  EXPECT_EQ(log, (std::vector<int>{1, 2, 4, 2, 4}));
  EXPECT_EQ(list.Hooks(), (std::vector<IWinHook*>{&b, &late}));
}

class WindowModes : public ::testing::Test {
 protected:
  WindowModes() : window(platform), input(platform) {
    platform.display_.desktop = {1920, 1200, 32, 60};
    window.AttachInput(&input);
    window.on_mode_changed = [this] { ++changes; };
  }
  // Declared before the window and the input because both constructors take it, and members are
  // built in declaration order.
  test::FakePlatform platform;
  CWindow window;
  CKeyManager input;
  int changes = 0;
};

TEST_F(WindowModes, LeavingEitherFullScreenModeReturnsToTheWindow) {
  for (int mode : {1, 2}) {
    window.SetDisplayMode(mode);
    ASSERT_EQ(window.display_mode(), mode);
    EXPECT_EQ(window.menu_shown, 0);
    window.SetDisplayMode(0);
    EXPECT_EQ(window.display_mode(), 0);
    EXPECT_EQ(platform.display_.mode, 0);
    EXPECT_EQ(window.menu_shown, 1);
    EXPECT_EQ(window.style(), kStyleWindowed);
    // Back in the window the input area is 1280 by 720 again, whatever the desktop size.
    EXPECT_EQ(input.area_width(), 1280);
    EXPECT_EQ(input.area_height(), 720);
  }
}

TEST_F(WindowModes, SwitchingBetweenFullScreenModesPassesThroughTheWindow) {
  window.SetDisplayMode(2);
  window.SetDisplayMode(2);  // already there: nothing
  const uint32_t before = platform.clock_.now;
  window.SetDisplayMode(1);
  EXPECT_EQ(platform.display_.modes, (std::vector<int>{2, 0, 1}));
  // Two style changes of 500 ms and the pause of 100 ms between them.
  EXPECT_EQ(platform.clock_.now - before, 1100u);
  EXPECT_EQ(input.area_width(), 1920);
  EXPECT_EQ(input.area_height(), 1200);
}

TEST_F(WindowModes, RestoringGoesStraightToTheMode) {
  window.SetDisplayMode(2);
  window.RestoreDisplayMode(1);
  // The list has no 0 between 2 and 1, unlike a switch made through SetDisplayMode.
  EXPECT_EQ(platform.display_.modes, (std::vector<int>{2, 1}));
}

TEST_F(WindowModes, LosingTheFocusInFullScreenMinimisesAndRestoringReturns) {
  window.SetDisplayMode(2);
  window.DropToMinimised();
  // The mode reads 0 while minimised, yet mode 2 comes back below, so the window has to remember
  // it separately.
  EXPECT_EQ(window.display_mode(), 0);
  EXPECT_TRUE(platform.display_.minimized);
  EXPECT_EQ(window.minimised_by_deactivation, 1);
  window.ReturnFromMinimised();
  EXPECT_EQ(window.display_mode(), 2);
  EXPECT_FALSE(platform.display_.minimized);
  EXPECT_EQ(window.minimised_by_deactivation, 0);

  // In the window mode losing the focus changes nothing.
  window.SetDisplayMode(0);
  window.DropToMinimised();
  EXPECT_FALSE(platform.display_.minimized);
  EXPECT_EQ(window.minimised_by_deactivation, 0);
}

TEST_F(WindowModes, CentredPictureOffsetFollowsTheDesktopAndTheCentringFlag) {
  window.SetDisplayMode(2);
  // Half of what the desktop leaves around a 1280 by 720 picture: (1920 - 1280) / 2 = 320 and
  // (1200 - 720) / 2 = 240.
  EXPECT_EQ(window.offset_x(), 320);
  EXPECT_EQ(window.offset_y(), 240);
  window.vertical_centring = 0;
  // The odd width leaves 641 spare pixels, and the half is rounded down to 320. With vertical
  // centring off, the 480 spare rows give no offset.
  window.CentrePicture(1921, 1200);
  EXPECT_EQ(window.offset_x(), 320);
  EXPECT_EQ(window.offset_y(), 0);
}

}  // namespace
}  // namespace nem
