// Keyboard and mouse input turned into game actions. The game polls: every query reads the
// device state anew.
#pragma once

#include <cstdint>

#include "app/mouse.h"
#include "app/win_hook.h"
#include "platform/platform.h"

namespace nem {

// Action masks.
inline constexpr uint32_t kActDecide = 1, kActCancel = 2, kActUp = 4, kActDown = 8, kActLeft = 16,
                          kActRight = 32, kActShift = 64, kActControl = 128, kActPageUp = 256,
                          kActPageDown = 512, kActHome = 1024, kActEnd = 2048, kActWheel = 4096,
                          kActZ = 0x10000, kActX = 0x20000, kActC = 0x40000, kActV = 0x80000;

// Key codes (the keyboard numbering the platform reports).
namespace key {
inline constexpr int kEscape = 1, kBackspace = 14, kTab = 15, kReturn = 28, kLControl = 29, kLShift = 42,
                     kZ = 44, kX = 45, kC = 46, kV = 47, kRShift = 54, kLAlt = 56, kSpace = 57, kNum4 = 75,
                     kNum6 = 77, kNum8 = 72, kNum2 = 80, kNumEnter = 156, kRControl = 157, kRAlt = 184,
                     kHome = 199, kUp = 200, kPageUp = 201, kLeft = 203, kRight = 205, kEnd = 207,
                     kDown = 208, kPageDown = 209;
}

class CKeyManager : public IWinHook {
 public:
  explicit CKeyManager(platform::Platform& platform);
  ~CKeyManager() override;
  CKeyManager(const CKeyManager&) = delete;
  CKeyManager& operator=(const CKeyManager&) = delete;

  // Starts the pointer thread and reads the pointer; false when the thread cannot start.
  bool Init();
  void Release();

  // The area in which mouse buttons count, client coordinates, edges included.
  void SetPointerArea(int32_t width, int32_t height);
  // Client rows above `height` belong to the menu strip laid over the picture: buttons pressed
  // there are the menu's, not the game's. 0 when no strip is shown.
  void SetMenuBand(int32_t height) { menu_band_ = height; }

  // Whether the action (one mask bit) is held now; also refreshes the pointer position (kept
  // at the press point while decide or cancel is held) and reports it in `out`.
  bool IsHeld(uint32_t action, platform::Point* out = nullptr);
  bool Action(uint32_t mask) { return IsHeld(mask); }
  // A fresh read of one key's state.
  bool KeyDown(int code);
  // A mouse button (0 left, 1 right), counted only while the stored pointer lies in the area.
  bool ButtonDown(int button);

  // The stored pointer position, client coordinates.
  platform::Point Pointer() const { return pointer_; }
  void SetPointer(platform::Point client) { pointer_ = client; }
  int32_t area_width() const { return area_width_; }
  int32_t area_height() const { return area_height_; }

  CMouse& mouse() { return mouse_; }
  // Places the pointer at once (client coordinates) and stores it; ends a glide under way.
  void WarpPointer(platform::Point client);
  // Starts a glide to `client` when the player permits automatic movement and the window is
  // active; false when nothing moves.
  bool GlidePointer(platform::Point client, bool permitted);

  // The last wheel message not yet consumed: the delta in the high half, 0 when none.
  int32_t wheel = 0;
  // Stores the wheel; never consumes a message.
  intptr_t OnMessage(const platform::Message& message) override;

 private:
  bool AltDown(const uint8_t keys[256]) const;

  platform::Platform& platform_;
  CMouse mouse_;
  platform::Point pointer_;
  bool decide_held_ = false, cancel_held_ = false;
  int32_t area_width_ = 1280, area_height_ = 720;
  int32_t menu_band_ = 0;
};

}  // namespace nem
