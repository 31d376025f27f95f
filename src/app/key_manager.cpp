/*
 * Answers polls for game actions from the keyboard and mouse as they stand at the call, except the
 * wheel, which arrives as a window message and waits in a field. Mouse buttons are judged against
 * a stored pointer position, which IsHeld refreshes first and keeps still during a press.
 * Automatic pointer movement is handed to the mouse thread, and a direct warp cancels it.
 */
#include "app/key_manager.h"

#include <algorithm>

namespace nem {

CKeyManager::CKeyManager(platform::Platform& platform) : platform_(platform), mouse_(platform) {}

CKeyManager::~CKeyManager() {
  Release();
  mouse_.Stop();
}

bool CKeyManager::Init() {
  if (mouse_.Start() != 0) return false;
  pointer_ = platform_.input().GetMouse().position;
  return true;
}

// The platform's devices need no release; kept so shutdown reads as it always has.
void CKeyManager::Release() {}

void CKeyManager::SetPointerArea(int32_t width, int32_t height) {
  area_width_ = width;
  area_height_ = height;
}

bool CKeyManager::AltDown(const uint8_t keys[256]) const {
  return (keys[key::kLAlt] & 0x80) != 0 || (keys[key::kRAlt] & 0x80) != 0;
}

bool CKeyManager::KeyDown(int code) {
  // The code indexes a 256-byte table, so anything outside 0 to 255 reads as not held.
  if (code < 0 || code > 255) return false;
  uint8_t keys[256] = {};
  platform_.input().GetKeyboard(keys);
  return (keys[code] & 0x80) != 0;
}

bool CKeyManager::ButtonDown(int button) {
  if (button < 0 || button > 1) return false;
  const platform::MouseState mouse = platform_.input().GetMouse();
  // Tests the stored position, not the one just read, so a press begun inside still counts after a
  // drag outside. With a band of 24, row 23 belongs to the menu and row 24 to the game.
  const bool inside = pointer_.x >= 0 && pointer_.x <= area_width_ && pointer_.y >= 0 &&
                      pointer_.y <= area_height_ && pointer_.y >= menu_band_;
  if (!inside) return false;
  return button == 0 ? mouse.left : mouse.right;
}

bool CKeyManager::IsHeld(uint32_t action, platform::Point* out) {
  // A press by key or button freezes the position until the same action is queried and found
  // released. That query still reports the press point; the next one refreshes it.
  if (!decide_held_ && !cancel_held_) pointer_ = platform_.input().GetMouse().position;

  bool held = false;
  switch (action) {
    case kActDecide: {
      // Enter with Alt held is the display toggle, not a decision.
      uint8_t keys[256] = {};
      platform_.input().GetKeyboard(keys);
      // Enter and Alt are taken from one snapshot, so they cannot come from different moments.
      const bool enter = ((keys[key::kReturn] | keys[key::kNumEnter]) & 0x80) != 0 && !AltDown(keys);
      held = enter || ButtonDown(0);
      decide_held_ = held;
      break;
    }
    case kActCancel:
      held = KeyDown(key::kSpace) || ButtonDown(1);
      cancel_held_ = held;
      break;
    case kActUp:
      held = KeyDown(key::kUp) || KeyDown(key::kNum8);
      break;
    case kActDown:
      held = KeyDown(key::kDown) || KeyDown(key::kNum2);
      break;
    case kActLeft:
      held = KeyDown(key::kLeft) || KeyDown(key::kNum4);
      break;
    case kActRight:
      held = KeyDown(key::kRight) || KeyDown(key::kNum6);
      break;
    case kActShift:
      held = KeyDown(key::kRShift) || KeyDown(key::kLShift);
      break;
    case kActControl:
      held = KeyDown(key::kRControl) || KeyDown(key::kLControl);
      break;
    case kActPageUp:
      held = KeyDown(key::kPageUp);
      break;
    case kActPageDown:
      held = KeyDown(key::kPageDown);
      break;
    case kActHome:
      held = KeyDown(key::kHome);
      break;
    case kActEnd:
      held = KeyDown(key::kEnd);
      break;
    case kActWheel:
      held = wheel != 0;
      break;
    case kActZ:
      held = KeyDown(key::kZ);
      break;
    case kActX:
      held = KeyDown(key::kX);
      break;
    case kActC:
      held = KeyDown(key::kC);
      break;
    case kActV:
      held = KeyDown(key::kV);
      break;
    default:
      break;
  }
  if (out) *out = pointer_;
  return held;
}

void CKeyManager::WarpPointer(platform::Point client) {
  // Cancelled first, or the thread's next step would pull the pointer back towards the old target.
  mouse_.Cancel();
  pointer_ = client;
  platform_.display().WarpPointer(client);
}

bool CKeyManager::GlidePointer(platform::Point client, bool permitted) {
  if (!permitted || !platform_.display().IsActive()) return false;
  // Starts from the display's own pointer, since the stored one may be frozen at a press point.
  mouse_.Glide(client, platform_.display().GetPointer());
  return true;
}

intptr_t CKeyManager::OnMessage(const platform::Message& message) {
  if (message.type == platform::MsgType::kMouseWheel) {
    // The delta travels in the high half of the word, as the C key's own wheel message has it.
    const int32_t delta = std::clamp<int32_t>(message.value, -32768, 32767);
    // Shifted as unsigned to keep negative deltas well defined: 120 becomes 0x00780000 and -120
    // becomes 0xFF880000.
    wheel = static_cast<int32_t>(static_cast<uint32_t>(delta) << 16);
  }
  return 0;
}

}  // namespace nem
