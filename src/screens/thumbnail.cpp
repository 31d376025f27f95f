/*
 * Shrinks a picture to the size of the target buffer, then flattens such a buffer into a plain
 * pixel array.
 */
#include "screens/thumbnail.h"

#include <algorithm>

#include "graphics/blit.h"

namespace nem {

void ReduceToThumbnail(const CBuffer& src, CBuffer& dst) {
  const int32_t w = dst.width(), h = dst.height();
  // Both sides must match: for a 560 x 315 target, 1120 x 630 is halved, but 1120 x 1260 falls
  // through to the scaled copy.
  if (src.width() == 2 * w && src.height() == 2 * h) {
    BlitHalf(src, dst, 0, 0, w, h, 0, 0);
  } else if (src.width() == 4 * w && src.height() == 4 * h) {
    BlitQuarter(src, dst, 0, 0, w, h, 0, 0);
  } else {
    BlitScaled(src, dst, 0, 0, w, h, 0, 0, src.width(), src.height(), false);
  }
}

std::vector<uint32_t> ThumbnailPixels(const CBuffer& thumbnail) {
  const int32_t w = thumbnail.width(), h = thumbnail.height();
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  // Copying row by row packs the result without gaps: pixel (x, y) lands at y * w + x.
  for (int32_t y = 0; y < h; ++y)
    std::copy_n(thumbnail.Row32(y), w, pixels.begin() + static_cast<ptrdiff_t>(y) * w);
  return pixels;
}

}  // namespace nem
