// The engine core's window hook (second in the list): painting, the close request and its quit
// question, Esc, maximise, the menu commands and the sound channels' end notices.
#include "app/app_base.h"
#include "app/key_manager.h"
#include "app/menu.h"
#include "app/nem_base.h"
#include "core/modes.h"
#include "core/sound.h"
#include "core/text.h"
#include "graphics/scene.h"
#include "graphics/screen_looks.h"
#include "graphics/script_buttons.h"
#include "platform/sjis.h"
#include "script/script_engine.h"

namespace nem {

using platform::MsgType;

namespace {
// Runs `body` unless the guard is already set (the handler is re-entered from a nested pump).
template <class F>
void Guarded(int& guard, F&& body) {
  if (guard) return;
  guard = 1;
  body();
  guard = 0;
}
}  // namespace

intptr_t CNemBase::OnMessage(const platform::Message& message) {
  switch (message.type) {
    case MsgType::kDestroy:
    case MsgType::kQuit:
      quit = 1;
      return 0;
    case MsgType::kActivate:
      // The click that activated the window is not a game input.
      if (input_) {
        while (PumpMessage() && (input_->Action(kActDecide) || input_->Action(kActCancel))) {
        }
      }
      return 0;
    case MsgType::kPaint:
      if (system_screen == 0) {
        app_.PresentRect(0, 0, 1280, 720);
        app_.PaintBorders();
      }
      return 0;
    case MsgType::kClose:
      // A system screen ends first (it sees the request further down the hook list); the
      // request is posted again once it has left.
      if (system_screen != 0) return 0;
      return AskQuit();
    case MsgType::kKeyUp:
      if (message.code == key::kEscape) Guarded(esc_guard_, [&] { app_.SetDisplayMode(0); });
      return 0;
    case MsgType::kMenuCommand:
      Guarded(command_guard_, [&] { RunMenuCommand(message.code); });
      return 1;
    case MsgType::kMaximize:
      // Maximising (or a double click on the caption) is the scaled full screen.
      app_.SetDisplayMode(1);
      return 1;
    case MsgType::kUser:
      if (message.code == 1) {
        sound.OnChannelEnded(message.value);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

bool CNemBase::AskYesNo(int kind, std::string_view fallback_utf8) {
  int result = modes.Run(ModeId::kMsg, kind);
  if (result == -1) {
    result = messages_.Show(Caption::kConfirm, Sjis(fallback_utf8), platform::BoxButtons::kOkCancel,
                            platform::BoxIcon::kQuestion) == platform::kIdOk
                 ? 1
                 : 2;
  }
  return result == 1;
}

void CNemBase::DiscardCloseRequests() {
  std::vector<platform::Message> kept;
  platform::Message message;
  while (platform().PeekMessage(message)) {
    const MsgType type = message.type;
    if (type != MsgType::kClose) kept.push_back(std::move(message));
    if (type == MsgType::kQuit) break;  // the platform hands it out again and again
    message = {};
  }
  for (platform::Message& m : kept) platform().PostMessage(std::move(m));
}

intptr_t CNemBase::AskQuit() {
  if (quit_asking) return 1;  // a second request while the question is up
  quit_asking = 1;
  const bool yes = AskYesNo(1, "終了してもよろしいですか？");
  // Requests that arrived while a blocking box was up were asked by this question already.
  DiscardCloseRequests();
  quit_asking = 0;
  if (yes && app_.state != 4) {
    app_.state = 3;
    platform().log().Record("quit", {});
    app_.DestroyWindow();
  }
  return 1;
}

void CNemBase::RunMenuCommand(uint32_t command) {
  switch (command) {
    case kCmdVersion:
      ShowVersion();
      break;
    case kCmdBackToTitle:
      if (system_screen == 0) BackToTitle();
      break;
    case kCmdQuit: {
      platform::Message close;
      close.type = MsgType::kClose;
      platform().PostMessage(std::move(close));
      break;
    }
    case kCmdMakerPage:
      platform().OpenExternal(NEM_MAKER_URL);
      break;
    case kCmdContentSwitch:
      ApplyContentSwitch(content_switch == 1 ? 0 : 1);
      break;
    default:
      break;
  }
}

void CNemBase::ShowVersion() {
  app_.version_dialog_open = 1;
  const std::string text = title + "\n" + "Ver.1.00" + "\n" + Sjis(NEM_VERSION_LINE);
  messages_.Show(Caption::kVersion, text, platform::BoxButtons::kOk, platform::BoxIcon::kProgram);
  app_.version_dialog_open = 0;
}

void CNemBase::ApplyContentSwitch(int value) {
  content_switch = value == 1 ? 1 : 0;
  persist.content_switch = content_switch;
  app_.menu().SetChecked(kCmdContentSwitch, content_switch == 1);
  script.GlobalCommand('%', "Mode01", ScriptArg::Int(content_switch));
}

void CNemBase::BackToTitle() {
  if (!AskYesNo(2, "タイトルに戻ります。よろしいですか？")) return;
  step_interrupt = 1;
  // A picture changed before the question waits for no transition any more: the title starts
  // with its own pictures, and a left-over mark would keep the idle animation from running.
  script.picture_change = 0;
  text_mode = 1;

  sound.StopForTitle();
  wait_state = kWaitMovieOrTitle;

  text.ClearBacklog();
  text.HomeCursor();
  text.ClearPageText();
  text.ResetForTitle();
  modes.ResetForTitle();

  // Sprites from 1 up: layer, blend and anchor 0.
  for (const int item : {4, 5, 6}) scene.Configure(-1, item, 0, 0);
  looks.ResetForTitle();
  buttons.ResetForTitle();

  script.LoadTitle();
  persist.SaveReadText();
  script.CutCallStackToTop();
  script.SetCaption(script.title_text);
  step_routine = StepRoutine::kReset;
}

}  // namespace nem
