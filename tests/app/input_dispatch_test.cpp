// The frame loop's input dispatch on a started engine: the skip keys and the held-key waits.
#include <gtest/gtest.h>

#include "app/app_base.h"
#include "core/text.h"
#include "script/script_engine.h"
#include "window_test_platform.h"

namespace nem {
namespace {

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<CAppBase>(platform);
    ASSERT_TRUE(app->Startup());
    app->nem().step_routine = CNemBase::StepRoutine::kScript;  // past the reset step
  }
  // Presses the key for 50 ms while one dispatch runs.
  void Press(int code) {
    platform.input_.Key(code, true);
    platform.clock_.At(platform.clock_.now + 50, [this, code] { platform.input_.Key(code, false); });
    app->nem().DispatchInput();
  }
  test::FakePlatform platform;
  std::unique_ptr<CAppBase> app;
};

TEST_F(Dispatch, VTogglesForcedSkippingOnlyWhileTheGameWaitsForThePlayer) {
  struct {
    int text_mode;
    uint32_t wait;
    int after;
  } cases[] = {
      {8, 16, 1}, {1, 16, 8}, {1, 8, 8}, {2, 32, 2},  // a choice keeps its mode
      {0, 16, 0}, {1, 0, 1},  {1, 4, 1},              // idle text, or the game is not waiting
  };
  for (const auto& c : cases) {
    app->nem().text_mode = c.text_mode;
    app->nem().script.wait_state = c.wait;
    Press(key::kV);
    EXPECT_EQ(app->nem().text_mode, c.after) << c.text_mode << " / " << c.wait;
  }
}

TEST_F(Dispatch, HoldingAKeyKeepsTheGameRunningUntilItIsReleased) {
  app->nem().text_mode = 4;  // skipping read text while control is held
  const uint32_t before = platform.clock_.now;
  Press(key::kLControl);
  EXPECT_GE(platform.clock_.now - before, 50u);
  EXPECT_EQ(app->nem().text_mode, 1);

  // Decide in play mode 0 is not taken: no wait for the release.
  app->nem().script.play_mode = 0;
  platform.input_.Key(key::kReturn, true);
  const uint32_t start = platform.clock_.now;
  app->nem().DispatchInput();
  EXPECT_EQ(platform.clock_.now, start);
  platform.input_.Key(key::kReturn, false);
}

}  // namespace
}  // namespace nem
