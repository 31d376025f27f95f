// The display-mode operations of the application object and the pointer conversions that depend
// on the mode. The mechanics live in CWindow; here the rest of the program follows a change.
#include "app/app_base.h"
#include "app/menu.h"
#include "core/modes.h"
#include "core/persist.h"
#include "graphics/screens.h"

namespace nem {

int CAppBase::InitialDisplayMode(int saved_mode, const platform::DesktopInfo& desktop) {
  int mode = saved_mode >= 0 && saved_mode <= 2 ? saved_mode : 0;
  if (mode == 0 && desktop.width == 1280) mode = 1;
  return mode;
}

// After every change: the menu strip is drawn for the mode again, and the save screen hears of
// it for its comment field.
void CAppBase::ModeChanged() {
  alt_menu_ = false;
  // The strip moved under the pointer: its highlight is taken again where the pointer is now.
  RedrawMenuBar();
  if (window_) {
    const platform::Point p = platform_.display().GetPointer();
    const bool strip_shown = window_->display_mode() == 0 || window_->menu_shown == 1;
    const int32_t strip_y = window_->display_mode() == 0 ? p.y + kMenuBarHeight : p.y;
    if (strip_shown ? menu().Hover(p.x, strip_y) : menu().Hover(-1, -1)) RedrawMenuBar();
  }
  if (nem_ && window_) nem_->modes.DisplayModeChanged(window_->display_mode());
}

void CAppBase::LinkWindow() {
  if (!window_ || window_->on_mode_changed) return;
  window_->AttachInput(input_.get());
  window_->on_mode_changed = [this] { ModeChanged(); };
}

int CAppBase::DisplayMode() const {
  return window_ ? window_->display_mode() : 0;
}

void CAppBase::StartInDisplayMode(int mode) {
  LinkWindow();
  if (window_) window_->StartInDisplayMode(mode);
}

void CAppBase::SetDisplayMode(int mode) {
  LinkWindow();
  if (!window_) return;
  window_->SetDisplayMode(mode);
  // The player's choice is the setting the system file keeps.
  if (nem_) nem_->persist.display_mode = window_->display_mode();
}

void CAppBase::RestoreDisplayMode(int mode) {
  LinkWindow();
  if (window_) window_->RestoreDisplayMode(mode);
}

int CAppBase::ApplyWindowStyle(uint32_t clear, uint32_t set) {
  return window_ ? window_->ApplyWindowStyle(clear, set) : 0;
}

int CAppBase::EnsurePresenter() {
  // The platform scales the picture itself; what the engine keeps is the destination rectangle.
  if (window_ && window_->display_mode() == 1) window_->ApplyGeometry();
  return 1;
}

void CAppBase::PresentRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The platform places the picture for the mode (1:1, centred or scaled).
  if (nem_) nem_->screens.Present(platform::Rect{x, y, x + width, y + height});
}

// The platform clears everything around the picture to black whenever it presents, so the bars
// of both full-screen modes need no painting of their own.
void CAppBase::PaintBorders() {}

void CAppBase::ClientToGame(platform::Point& point) const {
  if (window_) window_->ClientToGame(point);
}

platform::Point CAppBase::GetPointer() const {
  platform::Point p = input_ ? input_->Pointer() : platform::Point{};
  ClientToGame(p);
  return p;
}

platform::Point CAppBase::GetCursor() {
  platform::Point p = platform_.display().GetPointer();
  ClientToGame(p);
  return p;
}

void CAppBase::WarpPointer(int32_t x, int32_t y) {
  if (!window_ || !input_) return;
  input_->WarpPointer(window_->GameToClient({x, y}));
}

void CAppBase::GlidePointer(int32_t x, int32_t y) {
  if (!window_ || !input_ || !nem_) return;
  input_->GlidePointer(window_->GameToClient({x, y}), nem_->persist.auto_pointer == 1);
}

}  // namespace nem
