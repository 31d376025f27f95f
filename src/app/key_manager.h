// Keyboard and mouse input turned into game actions.
#pragma once

#include <cstdint>

#include "app/win_hook.h"
#include "platform/platform.h"

namespace nem {

// Action masks.
inline constexpr uint32_t kActDecide = 1, kActCancel = 2, kActUp = 4, kActDown = 8, kActLeft = 16,
                          kActRight = 32, kActShift = 64, kActControl = 128, kActPageUp = 256,
                          kActPageDown = 512, kActHome = 1024, kActEnd = 2048, kActZ = 0x10000,
                          kActX = 0x20000, kActC = 0x40000, kActV = 0x80000;

class CKeyManager : public IWinHook {
 public:
  explicit CKeyManager(platform::Platform& platform) : platform_(platform) {}
  bool Init() { return true; }
  void SetPointerArea(int32_t width, int32_t height) {}
  // Whether the action (one mask bit) is active now.
  bool Action(uint32_t mask) { return false; }
  platform::Point Pointer() const { return {}; }
  int32_t wheel = 0;
  intptr_t OnMessage(const platform::Message& message) override { return 0; }

 private:
  [[maybe_unused]] platform::Platform& platform_;
};

}  // namespace nem
