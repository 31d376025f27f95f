// Driving an engine started on the headless platform frame by frame, as the game loop does.
#pragma once

#include <cstdint>

#include "app/nem_base.h"

namespace nem::test {

// Window messages, input and one frame step at a time until the platform's clock reaches `until`
// (milliseconds) or the loop is to end.
template <typename Platform>
void RunFramesUntil(Platform& platform, CNemBase& nem, uint64_t until) {
  while (platform.now() < until && nem.PumpMessage()) {
    nem.DispatchInput();
    nem.FrameStep();
  }
}

}  // namespace nem::test
