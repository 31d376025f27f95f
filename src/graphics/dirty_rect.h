// Rectangles of the partial screen update: which part of a blit falls inside a changed area.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace nem {

// One blit as its caller issues it: destination position and size, source position, and the
// extent of the source picture.
struct BlitSpan {
  int32_t dx = 0, dy = 0, width = 0, height = 0, sx = 0, sy = 0, src_width = 0, src_height = 0;
};

platform::Rect Intersect(const platform::Rect& a, const platform::Rect& b);
// The smallest rectangle holding both; an empty one adds nothing.
platform::Rect Union(const platform::Rect& a, const platform::Rect& b);

// Cuts the blit to `clip` inside a dst_width x dst_height destination, keeping source and
// destination in step. False when nothing of it is left.
bool CutToClip(BlitSpan& blit, const platform::Rect& clip, int32_t dst_width, int32_t dst_height);

// The blend members choose their arithmetic form by the parity of the drawn width, so a cut blit
// must keep the parity of the whole one to give the same bytes. Widens `clip` by one column
// where it would not; true when it did.
bool KeepParity(const BlitSpan& blit, platform::Rect& clip, int32_t dst_width, int32_t dst_height);

}  // namespace nem
