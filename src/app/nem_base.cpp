#include "app/nem_base.h"

#include "app/app_base.h"
#include "app/command_families.h"
#include "app/key_manager.h"
#include "platform/sjis.h"
#include "resource/engine_data.h"

namespace nem {

CNemBase::CNemBase(CAppBase& app)
    : resources(*this),
      script(*this),
      screens(*this),
      images(*this),
      scene(*this),
      looks(*this),
      buttons(*this),
      text(*this),
      sound(*this),
      persist(*this),
      modes(*this),
      tables(new BlendTables),  // filled below; not zeroed first, it is 16 MiB
      app_(app) {
  tables->Fill();
  RegisterCommandFamilies(*this);
}

CNemBase::~CNemBase() = default;

platform::Platform& CNemBase::platform() {
  return app_.platform();
}

int CNemBase::MessageBox(std::string_view caption, std::string_view text, platform::BoxButtons buttons,
                         platform::BoxIcon icon) {
  return platform().dialogs().MessageBox(caption, text, buttons, icon);
}

void CNemBase::ShowWarning(std::string_view text) {
  platform().display().BringToFront();
  MessageBox("NEM", text, platform::BoxButtons::kOk, platform::BoxIcon::kWarning);
}

bool CNemBase::Init(CKeyManager& input) {
  input_ = &input;
  // Linux is the supported platform; the check for an unsupported system never fires.
  platform_nt = 1;
  resources.InitPaths(platform().ProgramPath());
  resources.EnsureSaveFolder();
  if (!SystemStartup(*this)) return false;
  EngineDataStartup(*this);
  // The automatic pointer movement (read where a glide starts) and the content switch come from
  // the system file; the switch also sets its menu check mark and the global `Mode01` at once, so
  // the first script sees the stored setting.
  ApplyContentSwitch(persist.content_switch == 1 ? 1 : 0);
  quit = 0;
  return true;
}

void CNemBase::Run() {
  // The brand logo runs as a system screen before the loop.
  if (modes.Exists(ModeId::kLogo)) {
    system_screen = 1;
    modes.Run(ModeId::kLogo);
    if (quit == 1) return;
    system_screen = 0;
  }
  while (PumpMessage()) {
    DispatchInput();
    FrameStep();
  }
  Shutdown();
}

bool CNemBase::PumpMessage() {
  platform::Message message;
  if (platform().PeekMessage(message)) {
    app_.window().Dispatch(message);
    // The headless runner's time limit (and the platform's own quit) end the loop at once.
    if (message.type == platform::MsgType::kQuit) quit = 1;
  }
  const uint32_t now = app_.Ticks();
  if (platform().display().IsActive()) {
    platform().clock().Sleep(now - last_pass_tick <= 33 ? 1 : 0);
  } else {
    platform().clock().Sleep(30);
  }
  last_pass_tick = app_.Ticks();
  return quit != 1;
}

void CNemBase::RunStepRoutine() {
  if (step_routine == StepRoutine::kReset) {
    ResetStep();
  } else {
    script.ScriptStep();
  }
}

void CNemBase::FrameStep() {
  in_frame = 1;
  pointer = input_->Pointer();
  if (input_->wheel != 0) {
    const int32_t wheel = input_->wheel;
    input_->wheel = 0;
    text.OnWheel(wheel);
  }
  text.HoverUpdate();
  scene.HoverUpdate();
  in_frame = 0;

  // Every other pass only animates and presents while nothing asks for the step.
  if (frame_toggle != 1) {
    frame_toggle = 1;
    return;
  }
  frame_toggle = 0;

  do {
    step_again = 0;
    in_frame = 1;
    RunStepRoutine();
    in_frame = 0;
    if (step_interrupt == 1 || app_.state == 3 || app_.state == 4) {
      step_interrupt = 0;
      step_again = 0;
    }
  } while (step_again == 1);

  const uint32_t now = app_.Ticks();
  if (now - last_periodic_tick >= 33) {
    last_periodic_tick = now;
    scene.ScreenUpdate();
  }

  const uint32_t wait = script.wait_state;
  if (scene.CurrentEffect() == 75 && wait != 8 && wait != 16 && wait != 0x80000000u) {
    frame_toggle = 1;
    text.RunPrinter();
  }

  screens.Present(platform::Rect{0, 0, 1280, 720});
}

void CNemBase::ResetStep() {
  scene.ClearEffectQueue();
  text.ResetWindows();
  text.text_mode = 1;
  start_flag = 1;
  script.wait_state = 0;
  text.ResetPrinterState();
  scene.ResetSprites();
  scene.ResetButtonsAndGauges();
  screens.ClearAll();
  step_routine = StepRoutine::kScript;
  if (script.play_mode == 0) {
    save_allowed = 1;
    load_allowed = 1;
  }
}

void CNemBase::LoadReset() {
  scene.ClearEffectQueue();
  text.ResetCurrentWindow();
  start_flag = 1;
  script.wait_state = 0;
  text.ResetQuotation();
  screens.SelectFrontAsSource();
  if (script.play_mode == 0) {
    save_allowed = 1;
    load_allowed = 1;
  }
}

void CNemBase::Shutdown() {
  EngineDataShutdown(*this);
}

}  // namespace nem
