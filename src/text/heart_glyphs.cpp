#include "text/heart_glyphs.h"

#include <algorithm>

namespace nem {
namespace {

// Inside the heart curve (x^2 + y^2 - 1)^3 <= x^2 y^3, with y pointing up; the curve spans
// about -1.14 ... 1.14 across and -1.0 ... 1.24 up.
bool InsideHeart(double x, double y) {
  const double a = x * x + y * y - 1.0;
  return a * a * a - x * x * y * y * y <= 0.0;
}

// Adds one heart centred at (cx, cy) with the given half width (pixels) into `out`: each pixel
// takes the share of its 4 x 4 sub-samples inside the curve as its grey value, the largest value
// where hearts meet.
void AddHeart(HeartPicture& out, double cx, double cy, double half_width) {
  const double scale = 1.16 / half_width;
  for (int py = 0; py < kHeartSize; ++py) {
    for (int px = 0; px < kHeartSize; ++px) {
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const double x = (px + (sx + 0.5) / 4.0 - cx) * scale;
          const double y = (cy - (py + (sy + 0.5) / 4.0)) * scale + 0.12;
          inside += InsideHeart(x, y) ? 1 : 0;
        }
      }
      if (inside == 0) continue;
      const int value = std::max(2, (inside * 255 + 8) / 16);
      uint8_t& p = out[static_cast<size_t>(py * kHeartSize + px)];
      p = static_cast<uint8_t>(std::max<int>(p, value));
    }
  }
}

}  // namespace

HeartPicture MakeHeart() {
  HeartPicture picture{};
  AddHeart(picture, 44.0, 44.0, 40.0);
  return picture;
}

HeartPicture MakeTwoHearts() {
  HeartPicture picture{};
  AddHeart(picture, 25.0, 27.0, 21.0);
  AddHeart(picture, 62.0, 61.0, 21.0);
  return picture;
}

}  // namespace nem
