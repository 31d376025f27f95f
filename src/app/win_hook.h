// Every message of the main window passes through an ordered list of hooks; the first hook that
// returns non-zero ends the dispatch.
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
