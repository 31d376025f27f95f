// The three raster wave drawings.
#include "graphics/raster.h"

#include <algorithm>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/buffer.h"

namespace nem {

const std::array<int32_t, 65>& WaveTable() {
  static constexpr std::array<int32_t, 65> kTable = {
      32, 35, 38, 41, 44, 47, 50, 52, 55, 57, 59, 60, 62, 63, 63, 64, 64, 64, 63, 63, 62, 60,
      59, 57, 55, 52, 50, 47, 44, 41, 38, 35, 32, 29, 26, 23, 20, 17, 14, 12, 9,  7,  5,  4,
      2,  1,  1,  0,  0,  0,  1,  1,  2,  4,  5,  7,  9,  12, 14, 17, 20, 23, 26, 29, 32};
  return kTable;
}

void DrawHorizontalWave(const CBuffer& src, CBuffer& dst, int32_t amplitude, int32_t phase) {
  const std::array<int32_t, 65>& s_table = WaveTable();
  const int32_t width = std::min(src.width(), dst.width());
  const int32_t height = std::min(src.height(), dst.height());
  if (width <= 0 || height <= 0) return;
  int32_t f = phase & 63;
  bool toggle = false;
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* from = src.Row32(y);
    uint32_t* to = dst.Row32(y);
    if (f <= 31) {
      // Shift left: the row starts s pixels further right in the source.
      const int32_t s = std::clamp(amplitude * (s_table[f] - 32) / 128, 0, width);
      std::memmove(to, from + s, static_cast<size_t>(width - s) * 4);
      std::fill(to + (width - s), to + width, 0u);
    } else {
      const int32_t s = std::clamp((32 - s_table[f]) * amplitude / 128, 0, width);
      std::memmove(to + s, from, static_cast<size_t>(width - s) * 4);
      std::fill(to, to + s, 0u);
    }
    toggle = !toggle;
    if (f == 63)
      f = 0;
    else if (!toggle)
      ++f;
  }
}

void DrawBandWobble(const CBuffer& src, CBuffer& dst, int32_t band_phase) {
  const std::array<int32_t, 65>& s_table = WaveTable();
  constexpr int32_t kBands = 60;
  const int32_t width = std::min(src.width(), dst.width());
  const int32_t total = dst.height();
  const int32_t band = total / kBands;
  if (width <= 0 || band <= 0) return;
  // The height correction of the band drawn at phase c.
  auto correction = [&](int32_t c) {
    const int32_t v = s_table[2 * c];
    return c <= 15 ? -((v - 32) / 16) : (32 - v) / 16;  // both quotients of non-negative values
  };
  int32_t c = std::clamp(band_phase, 0, 32);
  int32_t src_y = 0, dst_y = 0;
  int32_t i = 0;
  while (i < kBands && dst_y < total) {
    const int32_t corr = correction(c);
    int32_t count = 0;
    while (i < kBands && correction(c) == corr) {
      ++count;
      ++i;
      c = c == 32 ? 0 : c + 1;
    }
    const int32_t src_rows = count * band;
    int32_t dst_rows = std::min(count * (band + corr), total - dst_y);
    // At most phases the heights add up to a few rows short of the screen: the last run
    // stretches over them, or they would keep an earlier frame.
    if (i == kBands) dst_rows = total - dst_y;
    if (dst_rows > 0) BlitScaled(src, dst, 0, dst_y, width, dst_rows, 0, src_y, width, src_rows, false);
    src_y += src_rows;
    dst_y += std::max(dst_rows, 0);
  }
}

void DrawJitter(const CBuffer& src, CBuffer& dst, int32_t counter) {
  constexpr int32_t kWiden = 16;
  if (src.width() <= kWiden) return;
  const int32_t sx = (counter & 1) != 0 ? kWiden : 0;
  BlitScaled(src, dst, 0, 0, dst.width(), dst.height(), sx, 0, src.width() - kWiden, src.height(), false);
}

}  // namespace nem
