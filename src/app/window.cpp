/*
 * Switches the main window between its display modes and keeps style, platform mode, picture
 * offsets, pointer area and menu strip in step. The mode switches set display_mode_ first because
 * ApplyGeometry reads it, and end with ApplyGeometry and the on_mode_changed callback.
 * ClientToGame and GameToClient rely on the rectangle and offsets computed there. DropToMinimised
 * and ReturnFromMinimised form a pair, joined by saved_display_mode and minimised_by_deactivation.
 */
#include "app/window.h"

#include <algorithm>

#include "app/key_manager.h"
#include "app/menu.h"
#include "platform/present_rect.h"

namespace nem {

CWindow::CWindow(platform::Platform& platform)
    : platform_(platform), hooks_(platform.threads().CreateLock()) {}

CWindow::~CWindow() {
  // The list holds plain pointers, so this drops the hooks without deleting them.
  hooks_.Clear();
}

bool CWindow::Create(std::string_view caption) {
  created_ = platform_.display().CreateWindow(caption, 1280, 720);
  if (created_) style_ = kStyleWindowed;
  return created_;
}

void CWindow::CentrePicture(int32_t width, int32_t height) {
  // A 1920 x 1080 area gives offsets 320 and 180; an area smaller than the picture gives negative
  // ones.
  offset_x_ = (width - 1280) / 2;
  offset_y_ = vertical_centring == 1 ? (height - 720) / 2 : 0;
}

void CWindow::SwitchPlatformMode(int mode) {
  if (platform_.display().DisplayMode() != mode) platform_.display().SetDisplayMode(mode);
}

void CWindow::Changed() {
  if (on_mode_changed) on_mode_changed();
}

void CWindow::ApplyGeometry() {
  const platform::DesktopInfo desktop = platform_.display().Desktop();
  CentrePicture(desktop.width, desktop.height);
  const platform::PresentRect r = platform::ScaledPresentRect(desktop.width, desktop.height);
  presentation_rect_ = {r.left, r.top, r.left + r.width, r.top + r.height};
  if (!input_) return;
  if (display_mode_ == 1) {
    input_->SetPointerArea(desktop.width, desktop.height);
  } else if (display_mode_ == 2) {
    // Rebuilds the area from the offsets: 2 * 320 + 1280 = 1920. An odd width loses a pixel, so
    // 1367 gives offset 43 and 1366 here.
    input_->SetPointerArea(2 * offset_x_ + 1280, 2 * offset_y_ + 720);
  } else {
    input_->SetPointerArea(1280, 720);
  }
  input_->SetMenuBand(display_mode_ != 0 && menu_shown ? kMenuBarHeight : 0);
}

void CWindow::SetMenuShown(bool shown) {
  menu_shown = shown ? 1 : 0;
  ApplyGeometry();
}

void CWindow::StartInDisplayMode(int mode) {
  display_mode_ = std::clamp(mode, 0, 2);
  style_ = display_mode_ == 0 ? kStyleWindowed : kStylePopup;
  if (display_mode_ != 0 && !desktop_recorded_) {
    recorded_desktop_ = platform_.display().Desktop();
    desktop_recorded_ = true;
  }
  SwitchPlatformMode(display_mode_);
  menu_shown = display_mode_ == 0 ? 1 : 0;
  ApplyGeometry();
  Changed();
}

int CWindow::ApplyWindowStyle(uint32_t clear, uint32_t set) {
  // Clearing comes before setting because both masks hold the pop-up bit. Going full screen turns
  // 0x82CB0000 into 0x02000000, then 0x82000000; going back restores 0x82CB0000.
  const uint32_t style = (style_ & ~clear) | set;
  if (style == style_) return 0;
  // Give the display a moment to settle before the window changes its frame.
  platform_.clock().Sleep(500);
  style_ = style;
  ApplyGeometry();
  return 1;
}

void CWindow::SetDisplayMode(int mode) {
  mode = std::clamp(mode, 0, 2);
  if (mode != 0) {
    if (mode == display_mode_) return;
    if (display_mode_ != 0) {
      // The nested call is a complete switch, so on_mode_changed fires once with mode 0 before it
      // fires for the new mode.
      SetDisplayMode(0);
      platform_.clock().Sleep(100);
    }
    display_mode_ = mode;
    if (!desktop_recorded_) {
      recorded_desktop_ = platform_.display().Desktop();
      desktop_recorded_ = true;
    }
    ApplyWindowStyle(kStyleFrameBits, kStylePopup);
    if (platform_.display().IsMinimized()) platform_.display().Restore();
    menu_shown = 0;
    SwitchPlatformMode(mode);
  } else {
    if (display_mode_ == 0) return;
    display_mode_ = 0;
    // The desktop resolution is never changed, so there is none to restore.
    ApplyWindowStyle(kStylePopup, kStyleFrameBits);
    SwitchPlatformMode(0);
    menu_shown = 1;
  }
  ApplyGeometry();
  Changed();
}

void CWindow::RestoreDisplayMode(int mode) {
  mode = std::clamp(mode, 0, 2);
  if (mode == display_mode_) return;
  display_mode_ = mode;
  if (mode != 0) {
    ApplyWindowStyle(kStyleFrameBits, kStylePopup);
    if (platform_.display().IsMinimized()) platform_.display().Restore();
    menu_shown = 0;
  } else {
    ApplyWindowStyle(kStylePopup, kStyleFrameBits);
    menu_shown = 1;
  }
  SwitchPlatformMode(mode);
  ApplyGeometry();
  Changed();
}

void CWindow::DropToMinimised() {
  if (display_mode_ == 0) return;
  // Must be saved before the next call, which sets display_mode_ to 0.
  saved_display_mode = display_mode_;
  RestoreDisplayMode(0);
  platform_.display().Minimize();
  platform_.clock().Sleep(100);
  minimised_by_deactivation = 1;
}

void CWindow::ReturnFromMinimised() {
  // Acts only after DropToMinimised, so a window minimised in mode 0 is left alone.
  if (minimised_by_deactivation != 1) return;
  minimised_by_deactivation = 0;
  if (platform_.display().IsMinimized()) platform_.display().Restore();
  RestoreDisplayMode(saved_display_mode);
}

void CWindow::ClientToGame(platform::Point& point) const {
  if (display_mode_ == 1) {
    // The floor of 1 prevents division by zero on an empty rectangle. With left 0 and width 1920,
    // x = 960 becomes 960 * 1280 / 1920 = 640. Points on the letterbox bars are not clamped and
    // land outside the picture.
    const int64_t w = std::max(presentation_rect_.Width(), 1), h = std::max(presentation_rect_.Height(), 1);
    point.x = static_cast<int32_t>(static_cast<int64_t>(point.x - presentation_rect_.left) * 1280 / w);
    point.y = static_cast<int32_t>(static_cast<int64_t>(point.y - presentation_rect_.top) * 720 / h);
  } else if (display_mode_ == 2) {
    point.x -= offset_x_;
    point.y -= offset_y_;
  }
}

platform::Point CWindow::GameToClient(platform::Point game) const {
  if (display_mode_ == 1) {
    // The 64-bit products cannot overflow before the division; 640 maps back to 1920 * 640 / 1280
    // = 960.
    const int64_t w = presentation_rect_.Width(), h = presentation_rect_.Height();
    return {static_cast<int32_t>(w * game.x / 1280 + presentation_rect_.left),
            static_cast<int32_t>(h * game.y / 720 + presentation_rect_.top)};
  }
  if (display_mode_ == 2) return {game.x + offset_x_, game.y + offset_y_};
  return game;
}

}  // namespace nem
