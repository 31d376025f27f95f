// Presses that end before the device state is read.
//
// The engine reads keys and buttons as state, once a frame. A click whose press and release both
// arrive between two frames (a touchpad tap, a quick click) would never be seen down. The latch
// keeps such a press down until the state has been read and new events are taken again: then it
// is seen for exactly one frame, and the release in the next.
#pragma once

#include <bitset>
#include <cstdint>

#include "platform/platform.h"

namespace nem::platform {

class PressLatch {
 public:
  static constexpr int kLeft = 256;  // indices 0 ... 255 are key codes
  static constexpr int kRight = 257;

  void Press(int index) {
    if (index >= 0 && index < kCount) pressed_.set(static_cast<size_t>(index));
  }
  // New events are about to be taken: presses the state has already shown end.
  void TakingEvents() {
    if (!looked_) return;
    pressed_.reset();
    looked_ = false;
  }
  // The state is read: a latched press shows as down.
  void Read(uint8_t keys[256]) {
    looked_ = true;
    if (pressed_.none()) return;
    for (int i = 0; i < 256; ++i)
      if (pressed_[static_cast<size_t>(i)]) keys[i] |= 0x80;
  }
  void Read(MouseState& mouse) {
    mouse.left = mouse.left || pressed_[kLeft];
    mouse.right = mouse.right || pressed_[kRight];
    looked_ = true;
  }

 private:
  static constexpr int kCount = 258;
  std::bitset<kCount> pressed_;
  bool looked_ = false;
};

}  // namespace nem::platform
