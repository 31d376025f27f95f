// The application object: owns the platform's window, the input manager and the engine core, and
// the tick clock every timing in the program reads.
#pragma once

#include <cstdint>
#include <memory>

#include "app/key_manager.h"
#include "app/nem_base.h"
#include "app/win_hook.h"
#include "app/window.h"
#include "platform/platform.h"

namespace nem {

class CAppBase : public IWinHook {
 public:
  explicit CAppBase(platform::Platform& platform);
  ~CAppBase() override;

  // Start-up steps 1-14; false when the program must end (messages already shown).
  bool Startup();
  // Start-up, the frame loop, shutdown: the whole program. Always 0.
  int Main();
  void ShutdownProgram();

  // The one millisecond clock of all timing.
  uint32_t Ticks() { return coarse_clock ? platform_.clock().TickCount() : platform_.clock().TimeGetTime(); }

  intptr_t OnMessage(const platform::Message& message) override;

  // ---- window, display modes, menu and quit question (window/input work) ----------------------
  // (declared and defined by src/app/app_hooks.cpp, display_mode.cpp, menu.cpp)
  // ---- end of window section -------------------------------------------------------------------

  platform::Platform& platform() { return platform_; }
  CWindow& window() { return *window_; }
  CNemBase& nem() { return *nem_; }
  CKeyManager& input() { return *input_; }

  // 0 not created, 1 running and active, 2 running but inactive, 3 quitting, 4 window destroyed.
  int state = 0;
  int coarse_clock = 0;
  uint32_t timer_min_period = 1;
  int mmx = 1;

 private:
  platform::Platform& platform_;
  bool have_lock_ = false;
  bool period_begun_ = false;
  std::unique_ptr<CWindow> window_;
  std::unique_ptr<CKeyManager> input_;
  std::unique_ptr<CNemBase> nem_;
};

}  // namespace nem
