// A receiver of the main window's messages (the application, the engine core, the input manager
// and, while they run, the system screens).
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace nem {

class IWinHook {
 public:
  virtual ~IWinHook() = default;
  // 0 lets the message go on to the next hook.
  virtual intptr_t OnMessage(const platform::Message& message) = 0;
};

}  // namespace nem
