// The application object's window hook (first in the list), its small pump and the menu strip.
#include "app/app_base.h"
#include "app/menu.h"

namespace nem {

using platform::MsgType;

void CAppBase::MenuDeleter::operator()(CMenu* menu) const {
  delete menu;
}

CMenu& CAppBase::menu() {
  if (!menu_) menu_.reset(new CMenu);
  return *menu_;
}

bool CAppBase::Pump() {
  platform::Message message;
  if (platform_.PeekMessage(message) && window_) window_->Dispatch(message);
  const uint32_t now = Ticks();
  if (platform_.display().IsActive()) {
    platform_.clock().Sleep(now - pump_tick < 34 ? 1 : 0);
  } else {
    platform_.clock().Sleep(30);
  }
  pump_tick = Ticks();
  return state != 4;
}

void CAppBase::DestroyWindow() {
  if (state == 4 || !window_) return;
  platform::Message message;
  message.type = MsgType::kDestroy;
  window_->Dispatch(message);
}

void CAppBase::RedrawMenuBar() {
  platform::Display& display = platform_.display();
  CMenu& m = menu();
  if (nem_) m.SetEnabled(kCmdBackToTitle, nem_->system_screen == 0);
  if (!menu_strip_ready_) {
    display.SetMenuStrip(kMenuBarHeight);
    menu_strip_ready_ = true;
  }
  // Above the picture in the window; across the whole screen in full screen.
  const bool full_screen = window_ && window_->display_mode() != 0;
  m.SetWidth(full_screen ? display.Desktop().width : kMenuBarWidth);
  const std::vector<uint32_t>& pixels = m.Pixels();
  const bool visible = !full_screen || window_->menu_shown == 1;
  display.PresentMenuStrip(pixels.data(), m.width(), kMenuBarHeight, visible);
}

void CAppBase::UpdateMenuBar() {
  if (!window_) return;
  LinkWindow();
  platform::Display& display = platform_.display();
  // A mode set on the platform directly (the start-up) is adopted with its geometry.
  if (display.DisplayMode() != window_->display_mode()) window_->StartInDisplayMode(display.DisplayMode());
  if (!menu_strip_ready_) {
    // The first pass: the strip appears, and the screen saver waits while the game is in front.
    display.InhibitScreenSaver(display.IsActive());
    RedrawMenuBar();
  }
  CMenu& m = menu();
  bool redraw = m.dirty();
  if (nem_ && m.IsEnabled(kCmdBackToTitle) != (nem_->system_screen == 0)) redraw = true;

  if (window_->display_mode() != 0 && display.IsActive()) {
    const platform::Point client = display.GetPointer();
    platform::Point game = client;
    ClientToGame(game);
    if (alt_menu_ && (client.x != alt_pointer_.x || client.y != alt_pointer_.y)) alt_menu_ = false;
    // Shown once the pointer reaches the upper half of the bar; kept while it stays on the bar.
    const bool shown = window_->menu_shown == 1;
    const bool show = game.y <= kMenuBarHeight / 2 || (shown && game.y < kMenuBarHeight) || alt_menu_;
    if (show != shown) {
      if (!show) m.Close();
      window_->SetMenuShown(show);
      redraw = true;
    }
  }
  if (redraw) RedrawMenuBar();
}

void CAppBase::ToggleFullScreen() {
  SetDisplayMode(DisplayMode() == 0 ? 1 : 0);
}

// Pointer messages over the strip belong to the menu. In window mode the strip lies above the
// picture (negative y); in full screen it is laid over the top rows of the screen while shown.
intptr_t CAppBase::OnMenuStripMouse(const platform::Message& message) {
  if (!window_) return 0;
  platform::Point strip{message.x, message.y};
  bool in_strip;
  if (window_->display_mode() == 0) {
    in_strip = message.y < 0;
    strip.y += kMenuBarHeight;
  } else {
    in_strip = window_->menu_shown == 1 && message.y >= 0 && message.y < kMenuBarHeight && message.x >= 0 &&
               message.x < menu().width();
  }
  CMenu& m = menu();
  if (message.type == MsgType::kMouseMove) {
    if (m.Hover(in_strip ? strip.x : -1, in_strip ? strip.y : -1)) RedrawMenuBar();
    return 0;
  }
  if (!in_strip && !m.is_open()) return 0;
  if (message.type != MsgType::kMouseDown) return in_strip ? 1 : 0;
  uint32_t command = 0;
  if (in_strip) {
    if (message.code == 0) command = m.Click(strip.x, strip.y);
  } else {
    m.Close();  // a click beside an open menu closes it and goes no further
  }
  RedrawMenuBar();
  // The press that chose or closed the menu must not reach the game as a decision.
  while (input_ && Pump() && input_->Action(kActDecide)) {
  }
  if (command != 0) {
    platform::Message posted;
    posted.type = MsgType::kMenuCommand;
    posted.code = command;
    platform_.PostMessage(std::move(posted));
  }
  return 1;
}

intptr_t CAppBase::OnMessage(const platform::Message& message) {
  if (!window_) return 0;
  LinkWindow();
  platform::Display& display = platform_.display();
  const bool running = state != 0 && state != 3 && state != 4;
  switch (message.type) {
    case MsgType::kDestroy:
      display.ShowWindow(false);
      window_->SetStyle(kStylePopup);
      state = 4;
      return 0;
    case MsgType::kQuit:
      // The platform ends the program (the runner's time limit): no question is asked.
      state = 4;
      return 0;
    case MsgType::kActivate:
      app_active = 1;
      display.InhibitScreenSaver(true);
      if (!display.IsMinimized()) window_->ReturnFromMinimised();
      if (running) state = 1;
      return 0;
    case MsgType::kDeactivate:
      if (running) state = 2;
      app_active = 0;
      display.InhibitScreenSaver(false);
      // Full screen does not stay over other programs: drop to a minimised window.
      if (version_dialog_open == 0 && state != 3) window_->DropToMinimised();
      return 0;
    case MsgType::kRestored:
      if (state != 0) window_->ReturnFromMinimised();
      return 0;
    case MsgType::kKeyDown:
      if ((message.code == key::kReturn || message.code == key::kNumEnter) && input_ &&
          (input_->KeyDown(key::kLAlt) || input_->KeyDown(key::kRAlt))) {
        // A held Enter repeats its press (value 1): only the first press toggles, or holding
        // the keys a little too long would switch back again.
        if (message.value == 0) {
          alt_enter_used_ = true;
          ToggleFullScreen();
        }
        return 1;
      }
      return 0;
    case MsgType::kKeyUp:
      if (message.code == key::kEscape && menu().is_open()) {
        menu().Close();  // Esc closes an open menu first
        RedrawMenuBar();
        return 1;
      }
      if (message.code == key::kLAlt || message.code == key::kRAlt) {
        if (alt_enter_used_) {
          alt_enter_used_ = false;
        } else if (window_->display_mode() != 0 && window_->menu_shown == 0) {
          window_->SetMenuShown(true);
          alt_menu_ = true;
          alt_pointer_ = display.GetPointer();
          RedrawMenuBar();
        }
      }
      return 0;
    case MsgType::kMouseMove:
    case MsgType::kMouseDown:
    case MsgType::kMouseUp:
      return OnMenuStripMouse(message);
    case MsgType::kMenuCommand:
      if (message.code != kCmdIntegerScaling) return 0;
      menu().SetChecked(kCmdIntegerScaling, !menu().IsChecked(kCmdIntegerScaling));
      display.SetIntegerScaling(menu().IsChecked(kCmdIntegerScaling));
      RedrawMenuBar();
      return 1;
    default:
      return 0;
  }
}

}  // namespace nem
