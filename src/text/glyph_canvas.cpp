#include "text/glyph_canvas.h"

#include <algorithm>
#include <cstring>

namespace nem {

void GlyphCanvas::Touch(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (dirty_x0_ >= dirty_x1_ || dirty_y0_ >= dirty_y1_) {
    dirty_x0_ = x0, dirty_y0_ = y0, dirty_x1_ = x1, dirty_y1_ = y1;
    return;
  }
  dirty_x0_ = std::min(dirty_x0_, x0);
  dirty_y0_ = std::min(dirty_y0_, y0);
  dirty_x1_ = std::max(dirty_x1_, x1);
  dirty_y1_ = std::max(dirty_y1_, y1);
}

void GlyphCanvas::Clear() {
  if (dirty_x0_ < dirty_x1_ && dirty_y0_ < dirty_y1_) {
    for (int32_t y = dirty_y0_; y < dirty_y1_; ++y) {
      std::memset(Pixel(dirty_x0_, y), 0, static_cast<size_t>(dirty_x1_ - dirty_x0_) * 3);
    }
  }
  dirty_x0_ = dirty_y0_ = dirty_x1_ = dirty_y1_ = 0;
}

void GlyphCanvas::Draw(const uint8_t* coverage, int32_t width, int32_t rows, int32_t pitch, int32_t x,
                       int32_t y, uint8_t level) {
  const int32_t j0 = std::max(0, -x), j1 = std::min(width, kSize - x);
  const int32_t i0 = std::max(0, -y), i1 = std::min(rows, kSize - y);
  if (j0 >= j1 || i0 >= i1) return;
  Touch(x + j0, y + i0, x + j1, y + i1);
  for (int32_t i = i0; i < i1; ++i) {
    const uint8_t* src = coverage + static_cast<ptrdiff_t>(i) * pitch;
    uint8_t* dst = Pixel(x + j0, y + i);
    for (int32_t j = j0; j < j1; ++j, dst += 3) {
      const int a = src[j];
      if (a == 0) continue;
      const int c = dst[0];
      const auto v = static_cast<uint8_t>(c + ((level - c) * a + (level >= c ? 127 : -127)) / 255);
      dst[0] = dst[1] = dst[2] = v;
    }
  }
}

void GlyphCanvas::DrawFringed(const uint8_t* coverage, int32_t width, int32_t rows, int32_t pitch, int32_t x,
                              int32_t y, int32_t lift) {
  Draw(coverage, width, rows, pitch, x, y + 2 - lift, kGrey);
  Draw(coverage, width, rows, pitch, x + 2, y - lift, kGrey);
  Draw(coverage, width, rows, pitch, x + 2, y + 2 - lift, kWhite);
}

void GlyphCanvas::CopyColour(const CBuffer& src, int32_t side) {
  side = std::min({side, kSize, src.width(), src.height()});
  if (side <= 0) return;
  Touch(0, 0, side, side);
  for (int32_t y = 0; y < side; ++y) {
    const uint8_t* s = src.Row(y);
    uint8_t* d = Pixel(0, y);
    for (int32_t x = 0; x < side; ++x, s += 4, d += 3) {
      d[0] = s[0], d[1] = s[1], d[2] = s[2];
    }
  }
}

uint8_t GlyphCanvas::Red(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= kSize || y >= kSize) return 0;
  return bytes_[static_cast<size_t>(y) * kRowBytes + static_cast<size_t>(x) * 3 + 2];
}

void GlyphCanvas::Downsample(int32_t size, int32_t cell_width, uint8_t* mask) const {
  const int32_t wr = Align8(cell_width);
  size = std::min(size, kSize / 4);
  // Cells whose four sub-columns all count and lie on the canvas are summed straight from the
  // rows; the rest go through Red(), which reads 0 beyond the canvas (a cell wider than 64).
  const int32_t direct = std::clamp(std::min(cell_width - 3, kSize / 4), 0, wr);
  for (int32_t r = 0; r < size; ++r) {
    uint8_t* out = mask + static_cast<ptrdiff_t>(r) * wr;
    const uint8_t* rows[4];
    for (int32_t q = 0; q < 4; ++q) rows[q] = bytes_.data() + static_cast<size_t>(4 * r + q) * kRowBytes + 2;
    for (int32_t c = 0; c < direct; ++c) {
      int sum = 0;
      for (const uint8_t* row : rows) {
        const uint8_t* p = row + 12 * c;
        sum += p[0] + p[3] + p[6] + p[9];
      }
      out[c] = static_cast<uint8_t>(sum >> 4);
    }
    for (int32_t c = direct; c < wr; ++c) {
      const int32_t used = std::clamp(cell_width - c, 0, 4);
      if (used == 0) {
        out[c] = 0;
        continue;
      }
      int sum = 0;
      for (int32_t k = 0; k < used; ++k) {
        for (int32_t q = 0; q < 4; ++q) sum += Red(4 * c + k, 4 * r + q);
      }
      out[c] = static_cast<uint8_t>(used == 4 ? sum >> 4 : sum / (4 * used));
    }
  }
}

}  // namespace nem
