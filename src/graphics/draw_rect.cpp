/*
 * Gathers drawn blocks into bounding rectangles, which Take hands over and empties, or which the
 * destructor of CUBitBlt passes to Screens::Present if they are still held.
 */
#include "graphics/draw_rect.h"

#include <algorithm>

#include "graphics/screens.h"

namespace nem {

namespace {
void Grow(platform::Rect& r, const platform::Rect& add) {
  r.left = std::min(r.left, add.left);
  r.top = std::min(r.top, add.top);
  r.right = std::max(r.right, add.right);
  r.bottom = std::max(r.bottom, add.bottom);
}
}  // namespace

void CDrawRect::Reset() {
  src_ = {};
  dest_ = {};
  holds_ = false;
}

void CDrawRect::Add(int32_t dest_x, int32_t dest_y, int32_t src_x, int32_t src_y, int32_t width,
                    int32_t height) {
  const platform::Rect d{dest_x, dest_y, dest_x + width, dest_y + height};
  const platform::Rect s{src_x, src_y, src_x + width, src_y + height};
  // The first block replaces the empty rectangle, since growing from zeros would stretch a block
  // at 100 to 200 into 0 to 200.
  if (!holds_) {
    dest_ = d;
    src_ = s;
    holds_ = true;
    return;
  }
  Grow(dest_, d);
  Grow(src_, s);
}

bool CDrawRect::Take(platform::Rect& src, platform::Rect& dest) {
  if (!holds_) return false;
  src = src_;
  dest = dest_;
  Reset();
  return true;
}

CUBitBlt::~CUBitBlt() {
  if (holds()) screens_.Present(destination());
}

}  // namespace nem
