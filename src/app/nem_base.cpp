#include "app/nem_base.h"

#include "app/app_base.h"
#include "app/engine_data.h"
#include "app/key_manager.h"
#include "audio/null_sound.h"
#include "commands/command_table.h"
#include "core/modes.h"
#include "core/persist.h"
#include "core/sound.h"
#include "core/text.h"
#include "graphics/graphics.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/screen_looks.h"
#include "graphics/screens.h"
#include "graphics/script_buttons.h"
#include "persist/null_persist.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "screens/null_modes.h"
#include "script/script_engine.h"
#include "text/null_text.h"

namespace nem {
namespace {

// The program's part, or the null one when it brings none.
template <class Null, class Interface>
std::unique_ptr<Interface> Make(const std::function<std::unique_ptr<Interface>(const EngineServices&)>& make,
                                const EngineServices& services) {
  if (make) {
    if (auto part = make(services)) return part;
  }
  return std::make_unique<Null>();
}

}  // namespace

CNemBase::CNemBase(CAppBase& app, const EngineParts& parts)
    : app_(app),
      platform_(app.platform()),
      messages_(platform_),
      resources_(
          std::make_unique<Resources>(platform_, [this](std::string_view text) { messages_.Warning(text); })),
      services_{platform_, *this, messages_, *resources_, *this, nullptr, this},
      text_(Make<NullTextSystem>(parts.text, services_)),
      sound_(Make<NullSoundSystem>(parts.sound, services_)),
      persist_(Make<NullPersistence>(parts.persist, services_)),
      modes_(Make<NullModes>(parts.modes, services_)),
      script_(
          std::make_unique<ScriptEngine>(platform_, *this, messages_, *this, *resources_, *text_, *persist_)),
      graphics_(std::make_unique<Graphics>(platform_, *this, messages_, *this, *resources_, *script_, *text_,
                                           *sound_, *persist_)),
      resources(*resources_),
      text(*text_),
      sound(*sound_),
      persist(*persist_),
      modes(*modes_),
      script(*script_),
      screens(graphics_->screens),
      images(graphics_->images),
      scene(graphics_->scene),
      looks(graphics_->looks),
      buttons(graphics_->buttons) {
  services_.graphics = graphics_.get();
  text_->AttachModes(*modes_);
  InstallCommands(*this);
}

BlendTables& CNemBase::blend_tables() {
  // 17 MiB that only the screens' fades read: made and filled when the first one needs them, so
  // a game at rest does not keep them in memory.
  if (!tables_) {
    tables_.reset(new BlendTables);  // not zeroed first: Fill writes every entry
    tables_->Fill();
  }
  return *tables_;
}

CNemBase::~CNemBase() = default;

uint32_t CNemBase::Ticks() {
  return app_.Ticks();
}

void CNemBase::ClientToGame(platform::Point& point) const {
  app_.ClientToGame(point);
}

bool CNemBase::PlayerInterrupts() {
  CKeyManager& in = *input_;
  return in.ButtonDown(0) || in.ButtonDown(1) || in.IsHeld(kActDecide | kActCancel);
}

bool CNemBase::ControlHeld() {
  return input_ && input_->IsHeld(kActControl);
}

const int& CNemBase::VectorFlag() const {
  return app_.mmx;
}

bool CNemBase::Init(CKeyManager& input) {
  input_ = &input;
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
  // The volume fades run in every loop that pumps messages: the frame loop and the screens'.
  sound.FadeStep();
  const uint32_t now = app_.Ticks();
  if (platform().display().IsActive()) {
    // At rest the loop waits for input up to the periodic update instead of passing every
    // millisecond; a platform that does not wait (headless) paces as always.
    const uint32_t since_update = now - last_periodic_tick;
    const bool rested = AtRest() && since_update < 33 && platform().display().WaitForInput(33 - since_update);
    if (!rested) platform().clock().Sleep(now - last_pass_tick <= 33 ? 1 : 0);
  } else {
    platform().clock().Sleep(30);
  }
  last_pass_tick = app_.Ticks();
  return quit != 1;
}

bool CNemBase::AtRest() const {
  // The next frame step runs the script, which only waits for the player; no effect or skip
  // moves anything between the periodic updates. Only flags are read: nothing here may take a
  // lock or change state, since the headless runner asks too. (A clip playing meanwhile wakes
  // the wait with each of its pictures.)
  const uint32_t wait = wait_state;
  const bool waits_for_player = WaitsForPlayer(wait) || wait == kWaitButton || wait == kWaitPause;
  return frame_toggle == 1 && waits_for_player && scene.CurrentEffect() == 0 && !IsSkipping(text_mode);
}

void CNemBase::MovePointer(int32_t x, int32_t y) {
  app_.GlidePointer(x, y);
}

void CNemBase::RunStepRoutine() {
  if (step_routine == StepRoutine::kReset) {
    ResetStep();
  } else {
    text.StepCheck();
    script.ScriptStep();
  }
}

void CNemBase::FrameStep() {
  // The `avi` clip's wait ends with the clip.
  if (modes.ClipFinished() && wait_state == kWaitMovieOrTitle) wait_state = kWaitRunning;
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

  const uint32_t wait = wait_state;
  if (scene.CurrentEffect() == effect::kTextPrinter && wait != kWaitLinePrompt && wait != kWaitPagePrompt &&
      wait != kWaitSkipping) {
    frame_toggle = 1;
    text.RunPrinter();
  }

  screens.Present(platform::Rect{0, 0, 1280, 720});
}

void CNemBase::ResetStep() {
  scene.ClearEffectQueue();
  text.ResetWindows();
  text_mode = kTextTyping;
  start_flag = 1;
  wait_state = kWaitRunning;
  text.ResetPrinterState();
  scene.ResetSprites();
  scene.ResetButtonsAndGauges();
  screens.ClearAll();
  step_routine = StepRoutine::kScript;
  SetSaveLoadAllowedInNormalPlay(1);
}

void CNemBase::LoadReset() {
  scene.ClearEffectQueue();
  text.ResetCurrentWindow();
  start_flag = 1;
  wait_state = kWaitRunning;
  text.ResetQuotation();
  screens.SelectFrontAsSource();
  SetSaveLoadAllowedInNormalPlay(1);
}

void CNemBase::Shutdown() {
  EngineDataShutdown(*this);
}

}  // namespace nem
