// Where the 1280 x 720 picture lands on a full-screen desktop in the scaled mode: as wide as the
// desktop when the height fits, else as high as the desktop, centred with black bars.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace nem::platform {

struct PresentRect {
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool operator==(const PresentRect&) const = default;
};

PresentRect ScaledPresentRect(int32_t desktop_width, int32_t desktop_height);

// Offset of the 1:1 picture in the centred full-screen mode (integer halves toward zero).
Point CentredPictureOffset(int32_t desktop_width, int32_t desktop_height);

}  // namespace nem::platform
