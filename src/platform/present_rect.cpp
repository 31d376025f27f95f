/*
 * Integer arithmetic that places the 1280 x 720 picture in an area and maps points between the
 * two. The rectangle from FitPicture or ScaledPresentRect feeds both point mappings, so a round
 * trip needs the same rectangle each way.
 */
#include "platform/present_rect.h"

#include <algorithm>

namespace nem::platform {

PresentRect ScaledPresentRect(int32_t desktop_width, int32_t desktop_height) {
  // 64-bit products: no desktop size can overflow them.
  int64_t w = desktop_width;
  int64_t h = w * 720 / 1280;
  // On 1920 x 1200 the height 1080 fits, leaving bars of 60 rows; on 2560 x 1080 the height 1440
  // does not, so the width becomes 1920 with 320 columns each side.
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

PresentRect FitPicture(int32_t area_width, int32_t area_height, bool integer) {
  area_width = std::max(area_width, 1);
  area_height = std::max(area_height, 1);
  if (integer) {
    // Below 1:1 in either direction this is 0, and the fitted size is used instead.
    const int32_t scale = std::min(area_width / 1280, area_height / 720);
    if (scale >= 1) {
      return PresentRect{(area_width - 1280 * scale) / 2, (area_height - 720 * scale) / 2, 1280 * scale,
                         720 * scale};
    }
  }
  return ScaledPresentRect(area_width, area_height);
}

namespace {
// Plain division would round -1280 / 1920 to 0, putting a point on the left bar into column 0;
// this gives -1.
int32_t FloorDiv(int64_t n, int64_t d) {
  return static_cast<int32_t>(n >= 0 ? n / d : -((-n + d - 1) / d));
}
}  // namespace

Point AreaToPicture(const PresentRect& r, Point area) {
  const int64_t w = std::max(r.width, 1), h = std::max(r.height, 1);
  return Point{FloorDiv(int64_t{area.x - r.left} * 1280, w), FloorDiv(int64_t{area.y - r.top} * 720, h)};
}

Point PictureToArea(const PresentRect& r, Point picture) {
  // Rounded up, so that the way back (rounding down) finds the very picture point again when
  // the picture is shown at least 1:1; kept inside the rectangle.
  const int32_t x = static_cast<int32_t>((int64_t{r.width} * picture.x + 1279) / 1280);
  const int32_t y = static_cast<int32_t>((int64_t{r.height} * picture.y + 719) / 720);
  return Point{std::clamp(x, 0, std::max(r.width - 1, 0)) + r.left,
               std::clamp(y, 0, std::max(r.height - 1, 0)) + r.top};
}

Point CentredPictureOffset(int32_t desktop_width, int32_t desktop_height) {
  return Point{(desktop_width - 1280) / 2, (desktop_height - 720) / 2};
}

}  // namespace nem::platform
