#include "platform/present_rect.h"

namespace nem::platform {

PresentRect ScaledPresentRect(int32_t desktop_width, int32_t desktop_height) {
  // 64-bit products: no desktop size can overflow them.
  int64_t w = desktop_width;
  int64_t h = w * 720 / 1280;
  if (h >= desktop_height) {
    h = desktop_height;
    w = h * 1280 / 720;
  }
  PresentRect rect;
  rect.width = static_cast<int32_t>(w);
  rect.height = static_cast<int32_t>(h);
  rect.left = static_cast<int32_t>((desktop_width - w) / 2);
  rect.top = static_cast<int32_t>((desktop_height - h) / 2);
  return rect;
}

Point CentredPictureOffset(int32_t desktop_width, int32_t desktop_height) {
  return Point{(desktop_width - 1280) / 2, (desktop_height - 720) / 2};
}

}  // namespace nem::platform
