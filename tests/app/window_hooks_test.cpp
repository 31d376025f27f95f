// The window's hooks on a started engine: hook order, the quit question, display switches by
// key and message, focus changes, the menu strip and the C key's wheel message.
#include <gtest/gtest.h>

#include "app/app_base.h"
#include "app/menu.h"
#include "core/modes.h"
#include "core/persist.h"
#include "platform/sjis.h"
#include "script/script_engine.h"
#include "window_test_platform.h"

namespace nem {
namespace {

using platform::MsgType;
using test::Msg;

class Engine : public ::testing::Test {
 protected:
  void Start(platform::DesktopInfo desktop = {1920, 1080, 32, 60}) {
    platform.display_.desktop = desktop;
    app = std::make_unique<CAppBase>(platform);
    ASSERT_TRUE(app->Startup());
    platform.dialogs_.boxes.clear();
    app->nem().DispatchInput();  // one pass: the menu strip and the display mode are taken up
  }
  int QuitQuestions() const {
    int n = 0;
    for (const auto& box : platform.dialogs_.boxes) n += box.text == Sjis("終了してもよろしいですか？");
    return n;
  }
  bool Queued(MsgType type, uint32_t code = 0) const {
    for (const auto& m : platform.queue) {
      if (m.type == type && m.code == code) return true;
    }
    return false;
  }
  intptr_t Send(platform::Message m) { return app->window().Dispatch(m); }

  test::FakePlatform platform;
  std::unique_ptr<CAppBase> app;
};

TEST_F(Engine, HooksRunInTheOrderApplicationEngineInputManager) {
  Start();
  EXPECT_EQ(app->window().hooks().Hooks(), (std::vector<IWinHook*>{app.get(), &app->nem(), &app->input()}));
}

TEST_F(Engine, TheQuitQuestionIsAskedOnceAndNoKeepsTheGame) {
  Start();
  // While the box is up a second close request arrives: through the hooks (a modal pump) and
  // queued (a blocking box); both are consumed.
  intptr_t nested = 0;
  platform.dialogs_.while_shown = [&] {
    nested = Send(Msg(MsgType::kClose));
    platform.PostMessage(Msg(MsgType::kClose));
  };
  platform.dialogs_.answers = {platform::kIdCancel};
  EXPECT_NE(Send(Msg(MsgType::kClose)), 0);
  EXPECT_NE(nested, 0);
  EXPECT_EQ(QuitQuestions(), 1);
  EXPECT_EQ(platform.dialogs_.boxes[0].caption, Sjis("確認"));
  EXPECT_FALSE(Queued(MsgType::kClose));
  EXPECT_EQ(app->state, 1);
  EXPECT_EQ(app->nem().quit, 0);
  EXPECT_TRUE(platform.log_.events.empty());

  platform.dialogs_.while_shown = nullptr;
  platform.dialogs_.answers = {platform::kIdOk};
  Send(Msg(MsgType::kClose));
  EXPECT_EQ(app->state, 4);  // quitting, then the window went away
  EXPECT_EQ(app->nem().quit, 1);
  EXPECT_EQ(platform.log_.events, (std::vector<std::string>{"quit"}));
}

TEST_F(Engine, ThePlatformsQuitEndsWithoutQuestionOrQuitRecord) {
  Start();
  platform.PostMessage(Msg(MsgType::kQuit));
  EXPECT_FALSE(app->nem().PumpMessage());
  EXPECT_TRUE(platform.dialogs_.boxes.empty());
  EXPECT_TRUE(platform.log_.events.empty());
  EXPECT_FALSE(app->Pump());
}

TEST_F(Engine, EscapeFromEitherFullScreenModeReturnsToTheWindow) {
  Start();
  for (int mode : {1, 2}) {
    app->SetDisplayMode(mode);
    ASSERT_EQ(platform.display_.mode, mode);
    Send(Msg(MsgType::kKeyUp, key::kEscape));
    EXPECT_EQ(app->DisplayMode(), 0);
    EXPECT_EQ(platform.display_.mode, 0);
    EXPECT_TRUE(platform.display_.strip_visible);
  }
}

TEST_F(Engine, MaximiseFromCentredModePassesThroughTheWindow) {
  Start();
  app->SetDisplayMode(2);
  EXPECT_NE(Send(Msg(MsgType::kMaximize)), 0);
  EXPECT_EQ(platform.display_.modes, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(app->nem().persist.display_mode, 1);
}

TEST_F(Engine, AltEnterTogglesFullScreenAndIsNoDecision) {
  Start();
  platform.input_.Key(key::kLAlt, true);
  platform.input_.Key(key::kReturn, true);
  EXPECT_NE(Send(Msg(MsgType::kKeyDown, key::kReturn)), 0);
  EXPECT_EQ(app->DisplayMode(), 1);
  EXPECT_FALSE(app->input().Action(kActDecide));
  platform::Message repeat = Msg(MsgType::kKeyDown, key::kReturn);
  repeat.value = 1;  // the held key repeats: no second switch
  EXPECT_NE(Send(repeat), 0);
  EXPECT_EQ(app->DisplayMode(), 1);
  Send(Msg(MsgType::kKeyDown, key::kReturn));
  EXPECT_EQ(app->DisplayMode(), 0);
}

TEST_F(Engine, StartsInFullScreenOnADesktopAsWideAsThePicture) {
  Start({1280, 720, 32, 60});
  EXPECT_EQ(CAppBase::InitialDisplayMode(0, {1280, 720, 32, 60}), 1);
  EXPECT_EQ(CAppBase::InitialDisplayMode(2, {1280, 720, 32, 60}), 2);
  EXPECT_EQ(CAppBase::InitialDisplayMode(0, {1920, 1080, 32, 60}), 0);
  EXPECT_EQ(app->DisplayMode(), platform.display_.mode);
}

TEST_F(Engine, LosingTheFocusInFullScreenMinimisesAndReturningRestoresTheMode) {
  Start();
  Send(Msg(MsgType::kActivate));
  EXPECT_TRUE(platform.display_.screen_saver_held);
  app->SetDisplayMode(2);
  platform.display_.active = false;
  Send(Msg(MsgType::kDeactivate));
  EXPECT_EQ(app->state, 2);
  EXPECT_FALSE(platform.display_.screen_saver_held);
  EXPECT_TRUE(platform.display_.minimized);
  EXPECT_EQ(platform.display_.mode, 0);

  platform.display_.minimized = false;
  platform.display_.active = true;
  Send(Msg(MsgType::kRestored));
  Send(Msg(MsgType::kActivate));
  EXPECT_EQ(platform.display_.mode, 2);
  EXPECT_EQ(app->state, 1);
}

TEST_F(Engine, AClickOnTheMenuStripGivesTheCommand) {
  Start();
  ASSERT_EQ(platform.display_.strip_height, kMenuBarHeight);
  CMenu& menu = app->menu();
  const auto middle = [](const CMenu::Span& s) { return (s.left + s.right) / 2; };
  // The strip lies above the picture: negative y in window mode.
  EXPECT_NE(Send(Msg(MsgType::kMouseDown, 0, middle(menu.TitleSpans()[0]), -10)), 0);
  ASSERT_TRUE(menu.is_open());
  EXPECT_NE(Send(Msg(MsgType::kMouseDown, 0, middle(menu.EntrySpans()[1]), -10)), 0);
  EXPECT_TRUE(Queued(MsgType::kMenuCommand, kCmdQuit));
  // Escape closes an open menu without leaving full screen.
  app->SetDisplayMode(1);
  app->menu().Click(middle(menu.TitleSpans()[1]), 10);
  EXPECT_NE(Send(Msg(MsgType::kKeyUp, key::kEscape)), 0);
  EXPECT_FALSE(menu.is_open());
  EXPECT_EQ(app->DisplayMode(), 1);
  app->SetDisplayMode(0);
  // A click in the picture is the game's.
  EXPECT_EQ(Send(Msg(MsgType::kMouseDown, 0, 100, 100)), 0);
}

TEST_F(Engine, InFullScreenTheMenuShowsWhileThePointerIsAtTheTop) {
  Start();
  app->SetDisplayMode(1);
  EXPECT_FALSE(platform.display_.strip_visible);
  platform.input_.mouse.position = {600, 10};  // game y 6: within half the bar
  app->nem().DispatchInput();
  EXPECT_TRUE(platform.display_.strip_visible);
  // A press on the strip is the menu's, not a decision of the game.
  platform.input_.mouse.left = true;
  EXPECT_FALSE(app->input().Action(kActDecide));
  platform.input_.mouse.left = false;
  const auto& title = app->menu().TitleSpans()[0];
  EXPECT_NE(Send(Msg(MsgType::kMouseDown, 0, (title.left + title.right) / 2, 10)), 0);
  EXPECT_TRUE(app->menu().is_open());

  platform.input_.mouse.position = {600, 400};
  app->nem().DispatchInput();
  EXPECT_FALSE(platform.display_.strip_visible);
  EXPECT_FALSE(app->menu().is_open());

  // Alt shows it as well, until the pointer moves.
  Send(Msg(MsgType::kKeyUp, key::kLAlt));
  app->nem().DispatchInput();
  EXPECT_TRUE(platform.display_.strip_visible);
  platform.input_.mouse.position = {600, 401};
  app->nem().DispatchInput();
  EXPECT_FALSE(platform.display_.strip_visible);
}

TEST_F(Engine, InFullScreenTheStripSpansTheScreenAndItsHighlightFollowsASwitch) {
  Start();
  EXPECT_EQ(platform.display_.strip_width, kMenuBarWidth);
  CMenu& menu = app->menu();
  const CMenu::Span title = menu.TitleSpans()[0];
  // The pointer rests on the first title of the strip above the window's picture.
  platform.input_.mouse.position = {(title.left + title.right) / 2, -10};
  Send(Msg(MsgType::kMouseMove, 0, platform.input_.mouse.position.x, -10));
  ASSERT_FALSE(menu.Hover(platform.input_.mouse.position.x, kMenuBarHeight - 10));  // lit already

  // After the switch the strip is hidden and nothing on it is lit any more.
  app->SetDisplayMode(1);
  EXPECT_EQ(platform.display_.strip_width, 1920);
  EXPECT_EQ(platform.display_.strip.size(), static_cast<size_t>(1920) * kMenuBarHeight);
  EXPECT_FALSE(menu.Hover(-1, -1));

  // Shown at the top; a press right of the picture's width still belongs to the strip.
  platform.input_.mouse.position = {1800, 5};
  app->nem().DispatchInput();
  ASSERT_TRUE(platform.display_.strip_visible);
  EXPECT_NE(Send(Msg(MsgType::kMouseDown, 0, 1800, 5)), 0);
  EXPECT_FALSE(menu.is_open());

  // Back in the window the pointer is over the first title again: lit at once.
  platform.input_.mouse.position = {(title.left + title.right) / 2, -10};
  app->SetDisplayMode(0);
  EXPECT_EQ(platform.display_.strip_width, kMenuBarWidth);
  EXPECT_FALSE(menu.Hover(platform.input_.mouse.position.x, kMenuBarHeight - 10));
}

TEST_F(Engine, MenuCommands) {
  Start();
  Send(Msg(MsgType::kMenuCommand, kCmdVersion));
  ASSERT_EQ(platform.dialogs_.boxes.size(), 1u);
  EXPECT_EQ(platform.dialogs_.boxes[0].caption, Sjis("バージョン情報"));
  EXPECT_EQ(platform.dialogs_.boxes[0].text, Sjis(NEM_TITLE "\nVer.1.00\n" NEM_VERSION_LINE));

  Send(Msg(MsgType::kMenuCommand, kCmdMakerPage));
  EXPECT_EQ(platform.opened, (std::vector<std::string>{NEM_MAKER_URL}));

  Send(Msg(MsgType::kMenuCommand, kCmdQuit));
  EXPECT_TRUE(Queued(MsgType::kClose));

  // Back to the title is grey while a system screen runs; otherwise it asks first.
  platform.dialogs_.boxes.clear();
  app->nem().system_screen = 1;
  Send(Msg(MsgType::kMenuCommand, kCmdBackToTitle));
  EXPECT_TRUE(platform.dialogs_.boxes.empty());
  app->nem().system_screen = 0;
  platform.dialogs_.answers = {platform::kIdOk};
  app->nem().step_routine = CNemBase::StepRoutine::kScript;
  app->nem().script.picture_change = 1;  // a picture changed and waits for its transition
  Send(Msg(MsgType::kMenuCommand, kCmdBackToTitle));
  ASSERT_FALSE(platform.dialogs_.boxes.empty());  // then the script's own message: no TITLE here
  EXPECT_EQ(platform.dialogs_.boxes[0].text, Sjis("タイトルに戻ります。よろしいですか？"));
  EXPECT_EQ(app->nem().step_interrupt, 1);
  EXPECT_EQ(app->nem().script.wait_state, 0x1000u);
  EXPECT_EQ(app->nem().step_routine, CNemBase::StepRoutine::kReset);
  EXPECT_EQ(app->nem().script.picture_change, 0);

  const int before = app->nem().content_switch;
  Send(Msg(MsgType::kMenuCommand, kCmdContentSwitch));
  EXPECT_EQ(app->nem().content_switch, 1 - before);
  EXPECT_EQ(app->nem().persist.content_switch, 1 - before);

  // Whole-multiple scaling is switched on and off, with its check mark.
  EXPECT_NE(Send(Msg(MsgType::kMenuCommand, kCmdIntegerScaling)), 0);
  EXPECT_TRUE(platform.display_.integer_scaling);
  EXPECT_TRUE(app->menu().IsChecked(kCmdIntegerScaling));
  Send(Msg(MsgType::kMenuCommand, kCmdIntegerScaling));
  EXPECT_FALSE(platform.display_.integer_scaling);
  EXPECT_FALSE(app->menu().IsChecked(kCmdIntegerScaling));
}

TEST_F(Engine, AfterTheCKeyTheNextPassHandsOneWheelNotchOver) {
  Start();
  app->nem().script.wait_state = 16;
  platform.input_.Key(key::kC, true);
  platform.clock_.At(platform.clock_.now + 50, [&] { platform.input_.Key(key::kC, false); });
  app->nem().DispatchInput();  // waits for the release while the game goes on
  EXPECT_EQ(app->input().wheel, 0);
  ASSERT_TRUE(app->nem().PumpMessage());
  EXPECT_EQ(app->input().wheel, 0x10000);
  app->nem().FrameStep();
  EXPECT_EQ(app->input().wheel, 0);
}

}  // namespace
}  // namespace nem
