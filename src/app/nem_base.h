// The engine core: owns every subsystem's state, the engine flags and the blend tables, and runs
// the frame loop. Exactly one exists per running game; tests may create several in turn.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/win_hook.h"
#include "audio/sound_system.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/screen_looks.h"
#include "graphics/screens.h"
#include "graphics/script_buttons.h"
#include "persist/persistence.h"
#include "platform/platform.h"
#include "resource/resources.h"
#include "screens/modes.h"
#include "script/script_engine.h"
#include "text/text_system.h"

namespace nem {

class CAppBase;
class CKeyManager;

// 256 x 256 multiply table and 256 x 256 x 256 saturating blend table shared by the screens' fades.
struct BlendTables {
  uint8_t multiply[256][256];       // [a][v] = v * (a + 1) / 256
  uint8_t blend[256][256][256];     // [a][s][d] = min(255, mul[a][s] + mul[255 - a][d])
  uint8_t product[256][256];        // [i][j] = i * j / 255, used by the transitions
  void Fill();
};

class CNemBase : public IWinHook {
 public:
  explicit CNemBase(CAppBase& app);
  ~CNemBase() override;
  CNemBase(const CNemBase&) = delete;
  CNemBase& operator=(const CNemBase&) = delete;

  bool Init(CKeyManager& input);
  void Run();
  bool PumpMessage();
  void DispatchInput();
  bool WaitRelease(uint32_t mask, bool dispatch);
  void FrameStep();
  void Shutdown();
  // Brings the window to the front and shows a warning box captioned "NEM".
  void ShowWarning(std::string_view text);
  // A platform message box owned by the main window.
  int MessageBox(std::string_view caption, std::string_view text,
                 platform::BoxButtons buttons = platform::BoxButtons::kOk,
                 platform::BoxIcon icon = platform::BoxIcon::kWarning);

  // The reset step (after start-up, the return to the title and `backtitle`) and the load reset.
  void ResetStep();
  void LoadReset();
  // Step routine: the reset step until it has run once, then the script step.
  enum class StepRoutine { kReset, kScript };
  StepRoutine step_routine = StepRoutine::kReset;

  intptr_t OnMessage(const platform::Message& message) override;

  // ---- window hooks, menu commands and input dispatch (window/input work) ---------------------
  // (defined in src/app/nem_hooks.cpp, dispatch_input.cpp)
  // The quit question of a close request; the request is always consumed.
  intptr_t AskQuit();
  // The system yes/no box of the given kind (1 quit, 2 back to the title); when it cannot run,
  // the platform's OK/Cancel box with `fallback_utf8`, caption "確認". true on yes / OK.
  bool AskYesNo(int kind, std::string_view fallback_utf8);
  void RunMenuCommand(uint32_t command);
  void BackToTitle();
  void ShowVersion();
  // The content switch (0 or 1): system setting, check mark and the global `Mode01`.
  void ApplyContentSwitch(int value);
  int quit_asking = 0;  // 1 while the quit question is up

 private:
  // Close requests that queued up while the quit question was up are dropped.
  void DiscardCloseRequests();
  int esc_guard_ = 0;
  int command_guard_ = 0;

 public:
  // ---- end of window section -------------------------------------------------------------------

  platform::Platform& platform();
  CAppBase& app() { return app_; }
  CKeyManager& input() { return *input_; }

  // ---- subsystem state, owned here ------------------------------------------------------------
  Resources resources;
  ScriptEngine script;
  Screens screens;
  ImageLoader images;
  Scene scene;
  ScreenLooks looks;
  ScriptButtons buttons;
  TextSystem text;
  SoundSystem sound;
  Persistence persist;
  Modes modes;

  // ---- engine flags ---------------------------------------------------------------------------
  int system_screen = 0;        // a full-screen system screen or the logo runs (greys command 112)
  int saved_system_screen = 0;  // kept across the yes/no box
  int save_allowed = 0, load_allowed = 0;
  int quit = 0;
  int step_interrupt = 0;
  platform::Point pointer;      // last pointer position, client coordinates
  int in_frame = 0;
  int step_again = 0;
  uint32_t last_periodic_tick = 0;
  int platform_nt = 1;
  int msgbox_guard = 0;
  int content_switch = 0;
  int frame_toggle = 0;
  int start_flag = 0;           // stored in saved games
  uint32_t last_pass_tick = 0;
  std::string title;            // the game's title text (Shift-JIS, at most 28 bytes): caption
  int initial_display_mode = 0; // display mode chosen by the system start-up

  std::unique_ptr<BlendTables> tables;

 private:
  void Dispatch(bool nested);
  void RunStepRoutine();

  CAppBase& app_;
  CKeyManager* input_ = nullptr;
};

}  // namespace nem
