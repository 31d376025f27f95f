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

// The picture fitted into an area of a window the player has resized: letterboxed as above, or
// with `integer` at the largest whole multiple of 1280 x 720 that fits (the fitted size when
// not even 1:1 fits).
PresentRect FitPicture(int32_t area_width, int32_t area_height, bool integer);

// A point of the area (relative to its top-left) in picture coordinates for the rectangle `r`
// (rounded down, so a point on a bar lies outside 0 ... 1279, 0 ... 719), and back.
Point AreaToPicture(const PresentRect& r, Point area);
Point PictureToArea(const PresentRect& r, Point picture);

// Offset of the 1:1 picture in the centred full-screen mode (integer halves toward zero).
Point CentredPictureOffset(int32_t desktop_width, int32_t desktop_height);

}  // namespace nem::platform
