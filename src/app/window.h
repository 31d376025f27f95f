// The main window: its hook list, its style, the three display modes with the switches between
// them, and the geometry of the picture in each mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "app/win_hook.h"
#include "platform/platform.h"

namespace nem {

class CKeyManager;

// Window styles as the display modes use them: the captioned window with its menu, and the bare
// pop-up of the full-screen modes.
inline constexpr uint32_t kStylePopup = 0x80000000u;
inline constexpr uint32_t kStyleWindowed = 0x82CB0000u;  // pop-up, clip-children, caption, menus
inline constexpr uint32_t kStyleFrameBits = 0x80CB0000u;

// Display modes: 0 window 1:1, 1 full screen scaled and letterboxed, 2 full screen centred 1:1.
class CWindow {
 public:
  explicit CWindow(platform::Platform& platform);
  ~CWindow();
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;

  // Creates the platform window with a 1280 x 720 client area, hidden.
  bool Create(std::string_view caption);
  bool created() const { return created_; }

  void AddHook(IWinHook* hook) { hooks_.Add(hook); }
  void RemoveHook(IWinHook* hook) { hooks_.Remove(hook); }
  // Passes the message down the hook list; the first non-zero result ends it.
  intptr_t Dispatch(const platform::Message& message) { return hooks_.Dispatch(message); }
  CWinHookList& hooks() { return hooks_; }

  uint32_t style() const { return style_; }
  void SetStyle(uint32_t style) { style_ = style; }

  int32_t offset_x() const { return offset_x_; }
  int32_t offset_y() const { return offset_y_; }
  void SetOffsetX(int32_t x) { offset_x_ = x; }
  void SetOffsetY(int32_t y) { offset_y_ = y; }
  // Centres the 1280 x 720 picture in an area of the given size (integer halves toward zero);
  // without vertical centring the picture stays at the top.
  void CentrePicture(int32_t width, int32_t height);
  int vertical_centring = 1;

  // ---- display modes ----------------------------------------------------------------------------
  // The input manager whose pointer area follows the mode.
  void AttachInput(CKeyManager* input) { input_ = input; }
  // Called after every change of mode (the menu strip is drawn again, the setting follows).
  std::function<void()> on_mode_changed;

  int display_mode() const { return display_mode_; }
  // Enters a mode at once, without waits (start-up, or a mode set on the platform directly).
  void StartInDisplayMode(int mode);
  // The player's switch: 1 and 2 pass through the window mode (with a 100 ms pause).
  void SetDisplayMode(int mode);
  // The switch of activation: straight to the mode.
  void RestoreDisplayMode(int mode);
  // 1 when the style changed (the window then waits 500 ms and takes its new place), else 0.
  int ApplyWindowStyle(uint32_t clear, uint32_t set);
  // Picture offset, pointer area and presentation rectangle for the mode and the desktop.
  void ApplyGeometry();

  // Losing the focus in full screen drops to a minimised window; restoring returns to the mode.
  void DropToMinimised();
  void ReturnFromMinimised();
  int minimised_by_deactivation = 0;
  int saved_display_mode = 0;

  // The menu strip laid over the top of the full-screen picture: shown or not.
  int menu_shown = 0;
  void SetMenuShown(bool shown);

  // Mode 1's destination rectangle of the picture on the desktop.
  const platform::Rect& presentation_rect() const { return presentation_rect_; }
  // Client <-> game (1280 x 720) coordinates; integer arithmetic, quotients toward zero.
  void ClientToGame(platform::Point& point) const;
  platform::Point GameToClient(platform::Point game) const;

 private:
  void SwitchPlatformMode(int mode);
  void Changed();

  platform::Platform& platform_;
  CWinHookList hooks_;
  CKeyManager* input_ = nullptr;
  bool created_ = false;
  uint32_t style_ = kStyleWindowed;
  int32_t offset_x_ = 0, offset_y_ = 0;
  int display_mode_ = 0;
  bool desktop_recorded_ = false;
  platform::DesktopInfo recorded_desktop_;
  platform::Rect presentation_rect_{0, 0, 1280, 720};
};

}  // namespace nem
