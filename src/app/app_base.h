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
  struct MenuDeleter {
    void operator()(class CMenu* menu) const;
  };
  intptr_t OnMenuStripMouse(const platform::Message& message);
  void ToggleFullScreen();
  void ModeChanged();
  // Links the window to the input manager and to this object (once both exist).
  void LinkWindow();

  std::unique_ptr<CMenu, MenuDeleter> menu_;
  bool menu_strip_ready_ = false;
  bool alt_menu_ = false;  // shown by Alt until the pointer moves
  platform::Point alt_pointer_;
  bool alt_enter_used_ = false;  // this Alt press toggled the display: no menu on release

  platform::Platform& platform_;
  bool have_lock_ = false;
  bool period_begun_ = false;
  std::unique_ptr<CWindow> window_;
  std::unique_ptr<CKeyManager> input_;
  EngineParts parts_;
  std::unique_ptr<CNemBase> nem_;

 public:
  // `parts` makes the subsystems behind interfaces (the null ones where it has none).
  explicit CAppBase(platform::Platform& platform, EngineParts parts = {});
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
  // The mode the program starts in: the saved one (0 to 2), or scaled full screen when the
  // desktop is exactly as wide as the picture.
  static int InitialDisplayMode(int saved_mode, const platform::DesktopInfo& desktop);
  // Enters the start-up mode at once (no waits, no detour through the window).
  void StartInDisplayMode(int mode);
  int DisplayMode() const;
  // The player's switch (Esc, maximise, Alt+Enter, settings screen): 1 and 2 pass through 0.
  void SetDisplayMode(int mode);
  // The switch of activation: no detour through the window.
  void RestoreDisplayMode(int mode);
  // 1 when the style changed (and the window took its new place), 0 when it was already so.
  int ApplyWindowStyle(uint32_t clear, uint32_t set);
  // In mode 1: the scaled presentation for the desktop size. 1 ok.
  int EnsurePresenter();
  void PresentRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void PaintBorders();

  // Pointer conversions between client and game (1280 x 720) coordinates.
  void ClientToGame(platform::Point& point) const;
  platform::Point GetPointer() const;  // the input manager's stored position
  platform::Point GetCursor();         // the pointer read now
  void WarpPointer(int32_t x, int32_t y);
  void GlidePointer(int32_t x, int32_t y);

  // The small pump of waiting loops: one message, the pacing sleep; false once the window is gone.
  bool Pump();
  // Sends the destroy message through the hooks (after a confirmed quit or a screen's close).
  void DestroyWindow();

  // Each pass of every loop: in full screen the menu shows while the pointer is at the top.
  void UpdateMenuBar();
  void RedrawMenuBar();
  class CMenu& menu();

  int version_dialog_open = 0;
  int app_active = 1;
  uint32_t pump_tick = 0;

  platform::Platform& platform() { return platform_; }
  CWindow& window() { return *window_; }
  CNemBase& nem() { return *nem_; }
  CKeyManager& input() { return *input_; }

  // 0 not created, 1 running and active, 2 running but inactive, 3 quitting, 4 window destroyed.
  int state = 0;
  int coarse_clock = 0;
  uint32_t timer_min_period = 1;
  int mmx = 1;
};

}  // namespace nem
