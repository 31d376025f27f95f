// The overlay picture laid over the screen as a tile that wraps around.
#pragma once

#include <cstdint>

namespace nem {

class CBuffer;

// Screen pixel (X, Y) of `dst` shows picture pixel ((X + x) mod W, (Y + y) mod H), blended by
// the picture's alpha times `opacity` / 256. The picture must be at least as large as `dst`
// (up to four rectangles are drawn); a smaller one draws nothing.
void DrawOverlayTiles(const CBuffer& picture, CBuffer& dst, int32_t x, int32_t y, int32_t opacity);

// Scroll positions move by the step and wrap: below -screen to the picture size, above the
// picture size to -screen.
int32_t ScrollOverlay(int32_t position, int32_t step, int32_t picture_size, int32_t screen_size);

}  // namespace nem
