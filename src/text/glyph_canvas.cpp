#include "text/glyph_canvas.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nem {
namespace {

// c + (level - c) x a / 255, rounded to the nearest (halves away from c), for one pixel.
inline uint8_t Toward(int c, int level, int a) {
  const int t = (level - c) * a;
  return static_cast<uint8_t>(c + (t + 127 - ((t >> 31) & 254)) / 255);
}

#if defined(__SSE2__)
// 16 pixels on 16-bit lanes: q = (|level - c| x a + 127) / 255 with the exact division
// (v + (v >> 8) + 1) >> 8 (v < 65536), then c + q or c - q.
inline __m128i Toward16(__m128i c, __m128i a, __m128i level) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k127 = _mm_set1_epi16(127), k1 = _mm_set1_epi16(1);
  auto quotient = [&](__m128i d, __m128i w) {
    const __m128i v = _mm_add_epi16(_mm_mullo_epi16(d, w), k127);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), k1), 8);
  };
  const __m128i high = _mm_max_epu8(c, level);
  const __m128i d = _mm_sub_epi8(high, _mm_min_epu8(c, level));
  const __m128i q = _mm_packus_epi16(quotient(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a, zero)),
                                     quotient(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(a, zero)));
  const __m128i down = _mm_cmpeq_epi8(high, c);  // c >= level
  return _mm_or_si128(_mm_and_si128(down, _mm_sub_epi8(c, q)), _mm_andnot_si128(down, _mm_add_epi8(c, q)));
}
#endif

// The same for n pixels of a row.
void TowardRow(uint8_t* row, const uint8_t* coverage, int32_t n, uint8_t level) {
  int32_t j = 0;
#if defined(__SSE2__)
  const __m128i lv = _mm_set1_epi8(static_cast<char>(level));
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi8(-1);
  for (; j + 16 <= n; j += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + j));
    // Most of a large glyph is either uncovered or fully covered.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)) == 0xFFFF) continue;
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, full)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j), lv);
      continue;
    }
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j), Toward16(c, a, lv));
  }
  if (j < n) {
    // The last few pixels through a copy, so nothing past the row is read or written.
    alignas(16) uint8_t c_tail[16] = {}, a_tail[16] = {};
    const auto rest = static_cast<size_t>(n - j);
    std::memcpy(c_tail, row + j, rest);
    std::memcpy(a_tail, coverage + j, rest);
    _mm_store_si128(reinterpret_cast<__m128i*>(c_tail),
                    Toward16(_mm_load_si128(reinterpret_cast<const __m128i*>(c_tail)),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(a_tail)), lv));
    std::memcpy(row + j, c_tail, rest);
    return;
  }
#endif
  for (; j < n; ++j) row[j] = Toward(row[j], level, coverage[j]);
}

}  // namespace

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
      std::memset(Pixel(dirty_x0_, y), 0, static_cast<size_t>(dirty_x1_ - dirty_x0_));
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
    // a = 0 leaves the pixel, 255 gives the level, anything between moves a / 255 of the way.
    TowardRow(Pixel(x + j0, y + i), src + j0, j1 - j0, level);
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
    for (int32_t x = 0; x < side; ++x) d[x] = s[4 * x + 2];
  }
}

uint8_t GlyphCanvas::Red(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= kSize || y >= kSize) return 0;
  return bytes_[static_cast<size_t>(y) * kRowBytes + static_cast<size_t>(x)];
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
    for (int32_t q = 0; q < 4; ++q) rows[q] = bytes_.data() + static_cast<size_t>(4 * r + q) * kRowBytes;
    int32_t c = 0;
#if defined(__SSE2__)
    // Four output columns (16 canvas bytes a row) at a time: the four rows added on 16-bit
    // lanes, then neighbours added twice over into the sum of each 4 x 4 block.
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(1);
    for (; c + 4 <= direct; c += 4) {
      __m128i lo = zero, hi = zero;
      for (const uint8_t* row : rows) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * c));
        lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
        hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
      }
      const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(lo, ones), _mm_madd_epi16(hi, ones));
      const __m128i sums = _mm_srli_epi32(_mm_madd_epi16(pairs, ones), 4);
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sums, zero), zero);
      const auto word = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
      std::memcpy(out + c, &word, 4);
    }
#endif
    for (; c < direct; ++c) {
      int sum = 0;
      for (const uint8_t* row : rows) {
        const uint8_t* p = row + 4 * c;
        sum += p[0] + p[1] + p[2] + p[3];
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
