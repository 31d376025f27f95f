// A 1280 x 720 32-bit screen with its own pixels, and the operations between screens.
#pragma once

#include <cstdint>

#include "graphics/buffer.h"

namespace nem {

class VirtualScreen {
 public:
  static constexpr int32_t kWidth = 1280;
  static constexpr int32_t kHeight = 720;
  static constexpr int32_t kStride = kWidth * 4;

  // Zeroed pixels; false when they cannot be had.
  bool Create(const int* mmx);
  void Release() { buffer_.Release(); }
  bool created() const { return !buffer_.empty(); }

  CBuffer& buffer() { return buffer_; }
  const CBuffer& buffer() const { return buffer_; }
  uint32_t* pixels() { return reinterpret_cast<uint32_t*>(buffer_.pixels()); }
  const uint32_t* pixels() const { return reinterpret_cast<const uint32_t*>(buffer_.pixels()); }

  // The rectangle x1 ... x2, y1 ... y2 (inclusive) of `src` to (dx, dy) of `dst`, clipped to both.
  static void CopyRect(const VirtualScreen& src, VirtualScreen& dst, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, int32_t dx, int32_t dy);
  // Every pixel gets the colour (0x00BBGGRR) with alpha 0.
  void Fill(uint32_t colour);
  // A block of width x height 32-bit pixels (rows of width x 4 bytes) at (x, y), clipped: added
  // when `additive`, else copied at opacity 255, else mixed by the opacity.
  void DrawBlock(const uint32_t* block, int32_t width, int32_t height, int32_t x, int32_t y, bool additive,
                 int32_t opacity);
  // Rows of 8-bit indices (row_length bytes each) at (x, y), clipped; index 0 is transparent,
  // others write their palette colour with alpha 0.
  void DrawIndices(const uint8_t* palette, const uint8_t* indices, int32_t x, int32_t y, int32_t row_length,
                   int32_t rows);

 private:
  CBuffer buffer_;
};

}  // namespace nem
