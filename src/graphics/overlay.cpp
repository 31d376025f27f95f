// Tiled drawing and scrolling of the overlay picture.
#include "graphics/overlay.h"

#include <algorithm>

#include "graphics/blit.h"
#include "graphics/buffer.h"

namespace nem {

namespace {

int32_t Mod(int64_t v, int32_t m) {
  const int64_t r = v % m;
  return static_cast<int32_t>(r < 0 ? r + m : r);
}

// The screen span [0, screen) split where the picture wraps: at most two pieces, each with
// its screen start, picture start and length.
struct Span {
  int32_t screen, picture, length;
};
int Split(int32_t offset, int32_t picture_size, int32_t screen_size, Span out[2]) {
  const int32_t first = Mod(offset, picture_size);
  const int32_t len0 = std::min(screen_size, picture_size - first);
  out[0] = {0, first, len0};
  if (len0 >= screen_size) return 1;
  out[1] = {len0, 0, screen_size - len0};
  return 2;
}

}  // namespace

void DrawOverlayTiles(const CBuffer& picture, CBuffer& dst, int32_t x, int32_t y, int32_t opacity) {
  const int32_t w = picture.width(), h = picture.height();
  if (picture.empty() || dst.empty() || w < dst.width() || h < dst.height()) return;
  Span cols[2], rows[2];
  const int nc = Split(x, w, dst.width(), cols), nr = Split(y, h, dst.height(), rows);
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c)
      BlitAlphaOpacity(picture, dst, cols[c].screen, rows[r].screen, cols[c].length, rows[r].length,
                       cols[c].picture, rows[r].picture, opacity);
}

int32_t ScrollOverlay(int32_t position, int32_t step, int32_t picture_size, int32_t screen_size) {
  int64_t p = static_cast<int64_t>(position) + step;
  if (p < -screen_size) return picture_size;
  if (p > picture_size) return -screen_size;
  return static_cast<int32_t>(p);
}

}  // namespace nem
