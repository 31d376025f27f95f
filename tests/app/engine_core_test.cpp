// The engine core on the headless platform: blend tables, start-up, loop pacing, the frame
// toggle, a second instance and deterministic runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app_base.h"
#include "app/menu.h"
#include "app/nem_base.h"
#include "core/persist.h"
#include "core/text.h"
#include "platform/sjis.h"
#include "script/script_engine.h"
#include "support/headless_test.h"

namespace nem {
namespace {

namespace headless = platform::headless;

TEST(BlendTables, EveryEntryFollowsTheFormula) {
  // On the heap because blend alone has 256 * 256 * 256 entries, over 16 million, too many for a
  // usual stack.
  auto tables = std::make_unique<BlendTables>();
  tables->Fill();
  for (int a = 0; a < 256; ++a) {
    for (int v = 0; v < 256; ++v) ASSERT_EQ(tables->multiply[a][v], v * (a + 1) / 256);
  }
  for (int a = 0; a < 256; ++a) {
    for (int s = 0; s < 256; ++s) {
      for (int d = 0; d < 256; ++d) {
        // The two products are truncated separately. At a = 255 the result is s, since d * 1 / 256
        // is 0; at a = 0 it is d. For a = 128 and s = d = 255 it is 128 + 127 = 255.
        const int want = std::min(255, s * (a + 1) / 256 + d * (256 - a) / 256);
        // ASSERT stops at the first wrong entry; EXPECT could print millions of failures.
        ASSERT_EQ(tables->blend[a][s][d], want) << a << " " << s << " " << d;
      }
    }
  }
  EXPECT_EQ(tables->product[255][255], 255);
  EXPECT_EQ(tables->product[128][255], 128);
  // Rounded down: 254 * 1 / 255 is just under 1 and still gives 0.
  EXPECT_EQ(tables->product[254][1], 0);
}

// A game directory whose START script only waits.
struct Game {
  test::TempDir dir;
  // The condition 1==1 keeps the default script looping over its wait, so it does not reach ::END
  // by itself and the engine stays in the script step.
  explicit Game(std::string_view start_utf8 = "::START\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n") {
    test::WriteFile(dir / "txt/START.TXT", Utf8ToSjis(start_utf8));
  }
};

// An engine started on that game, before its first loop pass.
class StartedEngine : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app.Startup()); }
  // Declaration order matters: the platform needs the directory path and the application needs the
  // platform. Destruction runs the other way, so the directory goes last.
  Game game;
  headless::HeadlessPlatform platform{test::GameOptions(game.dir.path())};
  CAppBase app{platform};
  CNemBase& nem() { return app.nem(); }
};

TEST_F(StartedEngine, PumpMessageSleepsOneMillisecondOrNothingAfterALongPass) {
  CNemBase& nem = this->nem();

  // The first call gives the next one a recent pass to measure from; the time spent in start-up
  // must not count as a long pass.
  nem.PumpMessage();
  uint64_t before = platform.now();
  ASSERT_TRUE(nem.PumpMessage());
  EXPECT_EQ(platform.now() - before, 1u) << "a short pass sleeps 1 ms";

  platform.clock().Sleep(40);  // a pass that took more than 33 ms
  before = platform.now();
  ASSERT_TRUE(nem.PumpMessage());
  EXPECT_EQ(platform.now() - before, 0u) << "after more than 33 ms the pass only yields";

  // The long pass is forgotten after one call: this pass is short again and sleeps its 1 ms.
  before = platform.now();
  ASSERT_TRUE(nem.PumpMessage());
  EXPECT_EQ(platform.now() - before, 1u);
}

TEST_F(StartedEngine, WhileTheScriptWaitsTheStepRunsOnEverySecondPass) {
  CNemBase& nem = this->nem();
  // The first steps run the reset step and the script up to its wait.
  for (int i = 0; i < 10; ++i) {
    nem.PumpMessage();
    nem.FrameStep();
  }
  ASSERT_EQ(nem.step_routine, CNemBase::StepRoutine::kScript);
  ASSERT_NE(nem.script.wait_state, 0u);
  int stepped = 0;
  for (int i = 0; i < 20; ++i) {
    // Read before the call, because FrameStep changes the toggle. Strict alternation makes it 1 in
    // exactly 10 of 20 passes, whichever value it starts with.
    const int toggle_before = nem.frame_toggle;
    nem.FrameStep();
    if (toggle_before == 1) ++stepped;
  }
  EXPECT_EQ(stepped, 10);
}

TEST_F(StartedEngine, ResetStepClearsThePerGameStateAndHandsOverToTheScriptStep) {
  CNemBase& nem = this->nem();
  EXPECT_EQ(nem.save_allowed, 0) << "saving is not allowed before the reset step";
  // Any non-zero wait will do; without it the check for 0 below could pass even if the reset left
  // the field alone.
  nem.script.wait_state = 16;
  nem.ResetStep();
  EXPECT_EQ(nem.script.wait_state, 0u);
  EXPECT_EQ(nem.start_flag, 1);
  EXPECT_EQ(nem.text_mode, 1);
  EXPECT_EQ(nem.step_routine, CNemBase::StepRoutine::kScript);
  EXPECT_EQ(nem.save_allowed, 1) << "play mode 0 allows saving and loading";
  EXPECT_EQ(nem.load_allowed, 1);
}

TEST_F(StartedEngine, StartUpAppliesTheStoredContentSwitchBeforeTheFirstScriptLine) {
  CNemBase& nem = this->nem();
  const VarRecord* mode = nem.script.globals.Find("Mode01");
  ASSERT_NE(mode, nullptr) << "the START script must find the switch as the global Mode01";
  // '%' is the prefix integer variables carry in the scripts, as in %a.
  EXPECT_EQ(mode->type, '%');
  EXPECT_EQ(mode->i, nem.persist.content_switch);
  EXPECT_EQ(app.menu().IsChecked(kCmdContentSwitch), nem.content_switch == 1);
}

// The lock of another copy is held: start-up ends without a word.
class LockedPlatform : public headless::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  bool AcquireInstanceLock(std::string_view) override { return false; }
};

TEST(EngineCore, ASecondCopyEndsSilently) {
  Game game;
  LockedPlatform platform(test::GameOptions(game.dir.path()));
  CAppBase app(platform);
  EXPECT_EQ(app.Main(), 0);
  EXPECT_TRUE(test::LogRecords(platform, "msgbox").empty());
  // The headless clock moves only when something sleeps on it, so a single ordinary loop pass
  // would already have left it above 0.
  EXPECT_EQ(platform.now(), 0u) << "the loop never ran";
  const std::vector<uint32_t> picture = platform.picture();
  EXPECT_EQ(std::count(picture.begin(), picture.end(), 0u), static_cast<ptrdiff_t>(picture.size()))
      << "nothing was presented";
}

// Builds a new platform and application for each run, so no state in memory carries over. The
// records are returned by value because the platform ends with this function.
std::vector<std::string> RunGame(const std::string& dir, std::string_view input) {
  headless::HeadlessPlatform platform(test::GameOptions(dir, input, 8000));
  CAppBase app(platform);
  app.Main();
  platform.Finish();
  return platform.records();
}

TEST(EngineCore, TwoRunsOfTheSameGameAndInputGiveTheSameLog) {
  Game game(
      "::START\r\n%dbg=1\r\n%a=0\r\n^wh(%a<5)\r\n%a+=1\r\ndebug(%a)\r\nwait(700)\r\n^endw\r\n::END\r\n");
  // Five waits of 700 ms make 3500 ms: the click, the key and the move are timed within that span,
  // the close after it.
  const std::string input = "500 click 100 100\n1500 press Return\n3000 move 640 360\n4000 close\n";
  const auto first = RunGame(game.dir.path(), input);
  // Uses the same directory again, so files the first run leaves there must not alter the second
  // log.
  const auto second = RunGame(game.dir.path(), input);
  // Two empty logs would also compare equal.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace nem
