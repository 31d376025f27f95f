// The drawing surface of the glyph renderer: 256 x 256 pixels, rows top down, on which a glyph is
// drawn four times larger than wanted and then averaged down into a coverage mask. Only greys
// are ever drawn on it (blue, green and red equal) and the mask reads the red byte, so the canvas
// keeps just that byte of each pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/buffer.h"

namespace nem {

// n raised to the next multiple of 8 (n itself when it is one).
constexpr int32_t Align8(int32_t n) {
  return (n + 7) & ~7;
}

class GlyphCanvas {
 public:
  static constexpr int32_t kSize = 256;
  static constexpr int32_t kRowBytes = kSize;
  static constexpr uint8_t kGrey = 0x80;
  static constexpr uint8_t kWhite = 0xFF;

  GlyphCanvas() : bytes_(static_cast<size_t>(kRowBytes) * kSize, 0) {}

  // Every pixel 0. (Only what was drawn since the last clear needs writing.)
  void Clear();
  // A coverage bitmap (rows of `pitch` bytes, 0 ... 255) with its top-left pixel at (x, y), in the
  // grey `level`: each pixel moves toward the level by its coverage, as text is drawn over what
  // is there. Parts outside the canvas are cut off.
  void Draw(const uint8_t* coverage, int32_t width, int32_t rows, int32_t pitch, int32_t x, int32_t y,
            uint8_t level);
  // A text glyph drawn three times (the pen at the canvas origin, the bitmap at (x, y) from the
  // pen, everything moved up by `lift`): grey at (0, 2), grey at (2, 0), white at (2, 2). The
  // grey copies give the glyph a fringe of half coverage on its left and top sides.
  void DrawFringed(const uint8_t* coverage, int32_t width, int32_t rows, int32_t pitch, int32_t x, int32_t y,
                   int32_t lift);
  // The red bytes of the square `side` x `side` at the top left of a 32-bit buffer.
  void CopyColour(const CBuffer& src, int32_t side);

  // The red byte at (x, y); 0 outside the canvas.
  uint8_t Red(int32_t x, int32_t y) const;
  uint8_t* Pixel(int32_t x, int32_t y) { return bytes_.data() + static_cast<size_t>(y) * kRowBytes + x; }

  // Averages the canvas into `mask`: Align8(cell_width) bytes a row, `size` rows. Output pixel
  // (c, r) takes canvas rows 4r ... 4r + 3 and columns 4c + k for the sub-columns k < 4 with
  // c + k < cell_width: all four give the sum of 16 samples >> 4, fewer give their sum divided
  // by 4 x their count, none gives 0. So the last three columns of the cell average fewer
  // samples and every column from cell_width on is 0.
  void Downsample(int32_t size, int32_t cell_width, uint8_t* mask) const;

 private:
  void Touch(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  std::vector<uint8_t> bytes_;
  // The rectangle drawn since the last clear (x0 >= x1 when nothing was).
  int32_t dirty_x0_ = 0, dirty_y0_ = 0, dirty_x1_ = 0, dirty_y1_ = 0;
};

}  // namespace nem
