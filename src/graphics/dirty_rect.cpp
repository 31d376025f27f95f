/*
 * Works out which pixels of a blit really land, so that a redraw can be limited to one rectangle.
 * Both blit functions first clamp the span to its source and destination, then to the clip.
 * KeepParity has to run before the cutting: it widens the clip until CutToClip would leave a still
 * picture with the same odd or even width as its whole blit.
 */
#include "graphics/dirty_rect.h"

#include <algorithm>

namespace nem {

namespace {

// The columns [j0, j1) and rows [i0, i1) of the blit that its member draws, counted from the
// blit's top left corner: inside the destination and inside the source.
struct Drawn {
  int64_t j0, j1, i0, i1;
};

Drawn DrawnPart(const BlitSpan& b, int32_t dst_width, int32_t dst_height) {
  Drawn d;
  // A negative dx or sx skips leading columns: dx = -5 with sx = 0 starts at column 5. The 64-bit
  // sums cannot overflow.
  d.j0 = std::max<int64_t>({0, -static_cast<int64_t>(b.dx), -static_cast<int64_t>(b.sx)});
  d.j1 = std::min<int64_t>(
      {b.width, static_cast<int64_t>(dst_width) - b.dx, static_cast<int64_t>(b.src_width) - b.sx});
  d.i0 = std::max<int64_t>({0, -static_cast<int64_t>(b.dy), -static_cast<int64_t>(b.sy)});
  d.i1 = std::min<int64_t>(
      {b.height, static_cast<int64_t>(dst_height) - b.dy, static_cast<int64_t>(b.src_height) - b.sy});
  return d;
}

}  // namespace

// Rectangles that do not meet give inverted edges, so callers test the result with Empty().
platform::Rect Intersect(const platform::Rect& a, const platform::Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

platform::Rect Union(const platform::Rect& a, const platform::Rect& b) {
  // Skipping empty operands lets a union start from a default rectangle without pulling in its
  // corner.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

bool CutToClip(BlitSpan& b, const platform::Rect& clip, int32_t dst_width, int32_t dst_height) {
  const Drawn d = DrawnPart(b, dst_width, dst_height);
  const int64_t j0 = std::max<int64_t>(d.j0, static_cast<int64_t>(clip.left) - b.dx);
  const int64_t j1 = std::min<int64_t>(d.j1, static_cast<int64_t>(clip.right) - b.dx);
  const int64_t i0 = std::max<int64_t>(d.i0, static_cast<int64_t>(clip.top) - b.dy);
  const int64_t i1 = std::min<int64_t>(d.i1, static_cast<int64_t>(clip.bottom) - b.dy);
  // Nothing left to draw; the span is still unchanged here.
  if (j1 <= j0 || i1 <= i0) return false;
  // Source and destination move together, so each pixel keeps its place: dx 100, width 50 and
  // clip.left 110 give dx 110, sx + 10, width 40.
  b.dx += static_cast<int32_t>(j0);
  b.sx += static_cast<int32_t>(j0);
  b.dy += static_cast<int32_t>(i0);
  b.sy += static_cast<int32_t>(i0);
  b.width = static_cast<int32_t>(j1 - j0);
  b.height = static_cast<int32_t>(i1 - i0);
  return true;
}

bool KeepParity(const BlitSpan& b, platform::Rect& clip, int32_t dst_width, int32_t dst_height) {
  const Drawn d = DrawnPart(b, dst_width, dst_height);
  if (d.j1 <= d.j0 || d.i1 <= d.i0) return false;
  const int64_t i0 = std::max<int64_t>(d.i0, static_cast<int64_t>(clip.top) - b.dy);
  const int64_t i1 = std::min<int64_t>(d.i1, static_cast<int64_t>(clip.bottom) - b.dy);
  const int64_t j0 = std::max<int64_t>(d.j0, static_cast<int64_t>(clip.left) - b.dx);
  const int64_t j1 = std::min<int64_t>(d.j1, static_cast<int64_t>(clip.right) - b.dx);
  if (i1 <= i0 || j1 <= j0) return false;
  // Equal parity needs no change; a 101-wide blit cut to 40 columns gets a 41st.
  if ((j1 - j0) % 2 == (d.j1 - d.j0) % 2) return false;
  // The cut is narrower than the whole, so there is a column of the blit beside it.
  if (j1 < d.j1)
    clip.right = static_cast<int32_t>(b.dx + j1 + 1);
  else
    clip.left = static_cast<int32_t>(b.dx + j0 - 1);
  // The caller must check its other blits again, since the wider clip may change their parity.
  return true;
}

}  // namespace nem
