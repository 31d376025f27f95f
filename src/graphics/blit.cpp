/*
 * Copies, blends, fills and scales rectangles of pictures into a destination CBuffer on the
 * processor. A drawing function first turns its arguments into a Span, the part of the rectangle
 * that lies inside the destination and, except for the free scaler, inside the source. It then
 * picks a row kernel or an inner loop of its own and runs it over the rows of that span. Larger
 * jobs may go through ForBands to the destination's helper threads, provided that the pixels read
 * do not overlap the destination. Rejected formats and rectangles that are fully clipped away both
 * end as an empty span or an early return, so nothing is drawn.
 */
#include "graphics/blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/blit_rows.h"
#include "graphics/row_workers.h"

namespace nem {

namespace {

// Rounds towards minus infinity, where C++ division rounds towards zero; `b` must be positive.
// FloorDiv(-5, 4) is -((5 + 3) / 4) = -2, while -5 / 4 gives -1. The clipping needs this because
// source offsets may be negative.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// Rounds up by mirroring FloorDiv: CeilDiv(5, 4) = -FloorDiv(-5, 4) = 2, and CeilDiv(-5, 4) = -1.
int64_t CeilDiv(int64_t a, int64_t b) {
  return -FloorDiv(-a, b);
}

// The part of the unclipped rectangle that is drawn: columns j0 <= j < j1 and rows
// i0 <= i < i1, counted from its top left corner.
struct Span {
  int64_t j0 = 0, j1 = 0, i0 = 0, i1 = 0;
  // A default Span is empty too, which lets the clip functions return {} for an unsuitable buffer.
  // Width() means something only after this test, since a clipped-away span can have j1 below j0.
  bool Empty() const { return j1 <= j0 || i1 <= i0; }
  int32_t Width() const { return static_cast<int32_t>(j1 - j0); }
};

// Works in 64 bits so that negating or adding extreme 32-bit positions cannot overflow. With dx =
// -3 and width 10 on an 800 pixel wide destination, j runs from 3 to 10: the three columns left of
// the edge are skipped. A negative width or height leaves j1 or i1 below zero and so gives an
// empty span.
Span ClipToDestination(const CBuffer& dst, int64_t dx, int64_t dy, int64_t width, int64_t height) {
  Span s;
  s.j0 = std::max<int64_t>(0, -dx);
  s.j1 = std::min<int64_t>(width, dst.width() - dx);
  s.i0 = std::max<int64_t>(0, -dy);
  s.i1 = std::min<int64_t>(height, dst.height() - dy);
  return s;
}

// Column j reads source columns sx + j * scale ... + scale - 1; keep those inside the source.
void LimitColumns(Span& s, int64_t sx, int64_t src_width, int64_t scale) {
  // Only whole blocks survive. With sx = -3 and scale 2, j0 becomes 2, because column 1 would read
  // source columns -1 and 0. On the right, a source 9 wide read from 0 ends at j1 = 4, and its
  // last column is not read.
  s.j0 = std::max(s.j0, CeilDiv(-sx, scale));
  s.j1 = std::min(s.j1, FloorDiv(src_width - sx, scale));
}
// The same rule for rows: row i reads source rows sy + i * scale up to scale - 1 further, and a
// row with an incomplete block is dropped.
void LimitRows(Span& s, int64_t sy, int64_t src_height, int64_t scale) {
  s.i0 = std::max(s.i0, CeilDiv(-sy, scale));
  s.i1 = std::min(s.i1, FloorDiv(src_height - sy, scale));
}

bool Is32(const CBuffer& b) {
  return !b.empty() && b.bytes_per_pixel() == 4;
}

// The clipped span of a one-to-one member between 32-bit buffers, or an empty one.
Span Clip32(const CBuffer& src, const CBuffer& dst, int64_t dx, int64_t dy, int64_t width, int64_t height,
            int64_t sx, int64_t sy) {
  // The empty span returned here lets callers cover a wrong pixel format and a clipped-away
  // rectangle with one Empty() test.
  if (!Is32(src) || !Is32(dst)) return {};
  Span s = ClipToDestination(dst, dx, dy, width, height);
  LimitColumns(s, sx, src.width(), 1);
  LimitRows(s, sy, src.height(), 1);
  return s;
}

// Blits of at least this many pixels share their rows with the destination's helper threads.
constexpr int64_t kSharedPixels = int64_t{1} << 16;
// A fill only stores: one thread's string store runs at 50-70 GB/s up to a full frame and stays
// ahead of four threads (about 15 GB/s, the cost of waking them included) up to eight frames
// (bench/blit_bench BM_FillRows*). The screens are one frame, so their fills stay on the caller.
constexpr int64_t kSharedFillPixels = int64_t{1280} * 720 * 8;

// Compares addresses as integers, since ordering pointers into unrelated allocations with < is
// unspecified in C++. The ranges are half open, so blocks that merely touch count as disjoint.
bool Disjoint(const void* a, size_t a_bytes, const void* b, size_t b_bytes) {
  const auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
  return pa + a_bytes <= pb || pb + b_bytes <= pa;
}
size_t Bytes(const CBuffer& b) {
  return static_cast<size_t>(b.height()) * static_cast<size_t>(b.stride());
}
// Looks at the whole buffers, row padding included, not at the rectangles in use. Two separate
// rectangles of one buffer therefore still count as overlapping and are drawn on the calling
// thread.
bool Disjoint(const CBuffer& a, const CBuffer& b) {
  return Disjoint(a.pixels(), Bytes(a), b.pixels(), Bytes(b));
}

// Calls band(i0, i1) over the span's rows, shared out when the blit is large and `shareable`:
// nothing it reads lies in the destination (within one buffer a row may read what another
// row writes, so the order of rows matters there).
template <class BandFn>
void ForBands(CBuffer& dst, const Span& s, bool shareable, BandFn&& band,
              int64_t shared_pixels = kSharedPixels) {
  RowWorkers* workers = dst.workers();
  // The product is 64-bit because the row count is. At the default threshold of 65536 pixels, 320
  // x 200 (64000) stays on the caller and 320 x 205 (65600) is shared. A band may thus cover any
  // part of the rows, so it must work out its pointers from i0 and i1 alone.
  if (workers != nullptr && shareable && (s.i1 - s.i0) * s.Width() >= shared_pixels) {
    workers->For(s.i0, s.i1, band);
  } else {
    band(s.i0, s.i1);
  }
}

// Hands `row` pointers to the first visible pixel of the destination and source rows, the clipped
// width, and the unclipped row number i, from which a caller can find the matching row of a third
// buffer. Such a buffer must be passed as `also_read`, or the rows could be shared out although it
// overlaps the destination.
template <class RowFn>
void ForRows(const CBuffer& src, CBuffer& dst, const Span& s, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
             RowFn&& row, const CBuffer* also_read = nullptr) {
  const bool shareable = Disjoint(src, dst) && (also_read == nullptr || Disjoint(*also_read, dst));
  ForBands(dst, s, shareable, [&](int64_t i0, int64_t i1) {
    for (int64_t i = i0; i < i1; ++i) {
      uint32_t* d = dst.Row32(static_cast<int32_t>(dy + i)) + (dx + s.j0);
      const uint32_t* p = src.Row32(static_cast<int32_t>(sy + i)) + (sx + s.j0);
      row(d, p, s.Width(), i);
    }
  });
}

// An odd width sends the whole blit to the plain kernel, not just the last pixel of each row. The
// width is the same for all rows of a span, so one decision holds for the entire blit.
bool UseVector(const CBuffer& dst, const Span& s) {
  return dst.VectorForm() && s.Width() % 2 == 0;
}

const blit_rows::RowKernels& K() {
  return blit_rows::BestKernels();
}

// Long runs of one pixel value are fastest with the processor's string store, which writes whole
// cache lines without reading them first; short runs use the vector kernel.
void FillRun(uint32_t* d, int64_t n, uint32_t pixel) {
#if defined(__x86_64__)
  if (n >= 256) {
    size_t count = static_cast<size_t>(n);
    // The instruction advances the pointer and counts the counter down, hence the "+" operands on
    // local values. The "memory" clobber tells the compiler that pixels changed, which the
    // operands alone do not show.
    asm volatile("rep stosl" : "+D"(d), "+c"(count) : "a"(pixel) : "memory");
    return;
  }
#endif
  K().fill(d, static_cast<int>(n), pixel);
}

void Blend2(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
            int32_t sy, blit_rows::Row2 plain, blit_rows::Row2 vector) {
  const Span s = Clip32(src, dst, dx, dy, w, h, sx, sy);
  if (s.Empty()) return;
  const blit_rows::Row2 fn = UseVector(dst, s) ? vector : plain;
  ForRows(src, dst, s, dx, dy, sx, sy, [&](uint32_t* d, const uint32_t* p, int n, int64_t) { fn(d, p, n); });
}

void Blend2K(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
             int32_t sy, int32_t k, blit_rows::Row2K plain, blit_rows::Row2K vector) {
  const Span s = Clip32(src, dst, dx, dy, w, h, sx, sy);
  if (s.Empty()) return;
  const blit_rows::Row2K fn = UseVector(dst, s) ? vector : plain;
  ForRows(src, dst, s, dx, dy, sx, sy,
          [&](uint32_t* d, const uint32_t* p, int n, int64_t) { fn(d, p, n, k); });
}

// `base` is read at the source's coordinates (sx, sy), not at the destination's, so it has to be
// laid out like `src`. The span is limited by both pictures, and a row or column missing from
// either is not drawn.
void Blend3(const CBuffer& src, const CBuffer& base, CBuffer& dst, int32_t dx, int32_t dy, int32_t w,
            int32_t h, int32_t sx, int32_t sy, blit_rows::Row3 plain, blit_rows::Row3 vector) {
  if (!Is32(base)) return;
  Span s = Clip32(src, dst, dx, dy, w, h, sx, sy);
  LimitColumns(s, sx, base.width(), 1);
  LimitRows(s, sy, base.height(), 1);
  if (s.Empty()) return;
  const blit_rows::Row3 fn = UseVector(dst, s) ? vector : plain;
  ForRows(
      src, dst, s, dx, dy, sx, sy,
      [&](uint32_t* d, const uint32_t* p, int n, int64_t i) {
        fn(d, p, base.Row32(static_cast<int32_t>(sy + i)) + (sx + s.j0), n);
      },
      &base);
}

// Rows of an upright or (negative height) upside-down source: unclipped row i reads source row
// sy + i, or sy + rows - 1 - i.
struct RowMap {
  bool flip;
  int64_t rows;
  // With sy = 0 and rows = 4, a flipped row 0 reads source row 3 and row 3 reads source row 0.
  int64_t Source(int64_t sy, int64_t i) const { return flip ? sy + rows - 1 - i : sy + i; }
};

// Clips for sources that are not 32-bit: the source must have exactly `bytes_per_pixel`, while the
// destination must still be 32-bit.
Span ClipFlippable(const CBuffer& src, const CBuffer& dst, int64_t dx, int64_t dy, int64_t width,
                   const RowMap& map, int64_t sx, int64_t sy, int64_t bytes_per_pixel) {
  if (src.empty() || src.bytes_per_pixel() != bytes_per_pixel || !Is32(dst)) return {};
  Span s = ClipToDestination(dst, dx, dy, width, map.rows);
  LimitColumns(s, sx, src.width(), 1);
  // Flipping reverses which end is cut when the source is too short. With sy = 0, 10 rows and a
  // source height of 8, i runs from 2 to 10: row 2 reads source row 7 and row 9 reads source row
  // 0.
  if (map.flip) {
    // 0 <= sy + rows - 1 - i < height  <=>  sy + rows - height <= i < sy + rows
    s.i0 = std::max(s.i0, sy + map.rows - src.height());
    s.i1 = std::min(s.i1, sy + map.rows);
  } else {
    LimitRows(s, sy, src.height(), 1);
  }
  return s;
}

}  // namespace

void BlitCopy(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
              int32_t sx, int32_t sy) {
  const Span s = Clip32(src, dst, dx, dy, width, height, sx, sy);
  if (s.Empty()) return;
  const int32_t n = s.Width();
  const bool same = src.pixels() == dst.pixels();
  if (same) {
    // Within one buffer the rectangles may overlap: rows in an order that reads before it writes.
    const bool up = dy + s.i0 > sy + s.i0;
    // Moving down goes from the bottom row upwards. For three rows from sy = 0 to dy = 2, row 2 is
    // copied to 4 first; going top down, row 0 would overwrite row 2 before it was read. Overlap
    // within a row, as in a sideways move, is handled by memmove.
    for (int64_t k = 0, rows = s.i1 - s.i0; k < rows; ++k) {
      const int64_t i = up ? s.i1 - 1 - k : s.i0 + k;
      std::memmove(dst.Row32(static_cast<int32_t>(dy + i)) + (dx + s.j0),
                   src.Row32(static_cast<int32_t>(sy + i)) + (sx + s.j0), static_cast<size_t>(n) * 4);
    }
    return;
  }
  const blit_rows::Row2 copy = K().copy;
  // Whole rows of equal layout are one run.
  if (dx + s.j0 == 0 && sx + s.j0 == 0 && n == dst.width() && src.stride() == dst.stride() &&
      dst.stride() == n * 4) {
    // With no padding in either buffer, the rows of a band lie back to back, so one memcpy from
    // its first row covers them all. It is still split into bands so that large copies can be
    // shared.
    ForBands(dst, s, Disjoint(src, dst), [&](int64_t i0, int64_t i1) {
      std::memcpy(dst.Row32(static_cast<int32_t>(dy + i0)), src.Row32(static_cast<int32_t>(sy + i0)),
                  static_cast<size_t>(i1 - i0) * static_cast<size_t>(n) * 4);
    });
    return;
  }
  ForRows(src, dst, s, dx, dy, sx, sy,
          [&](uint32_t* d, const uint32_t* p, int m, int64_t) { copy(d, p, m); });
}

void BlitCopy24(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                int32_t sx, int32_t sy) {
  // A negative height asks for an upside-down source; the destination is still filled downwards
  // from dy. The value is widened before it is negated, so even the lowest int32_t has a positive
  // counterpart.
  const RowMap map{height < 0, height < 0 ? -int64_t{height} : height};
  const Span s = ClipFlippable(src, dst, dx, dy, width, map, sx, sy, 3);
  if (s.Empty()) return;
  ForBands(dst, s, Disjoint(src, dst), [&](int64_t i0, int64_t i1) {
    for (int64_t i = i0; i < i1; ++i) {
      uint8_t* d = dst.Row(static_cast<int32_t>(dy + i)) + (dx + s.j0) * 4;
      const uint8_t* p = src.Row(static_cast<int32_t>(map.Source(sy, i))) + (sx + s.j0) * 3;
      for (int32_t j = 0, n = s.Width(); j < n; ++j, d += 4, p += 3) {
        // Three bytes are written for each four-byte step, so the destination's alpha byte keeps
        // its old value.
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
      }
    }
  });
}

void BlitCopyPalette(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                     int32_t sx, int32_t sy, const uint8_t* palette) {
  if (palette == nullptr) return;
  const RowMap map{height < 0, height < 0 ? -int64_t{height} : height};
  const Span s = ClipFlippable(src, dst, dx, dy, width, map, sx, sy, 1);
  if (s.Empty()) return;
  ForBands(dst, s, Disjoint(src, dst), [&](int64_t i0, int64_t i1) {
    for (int64_t i = i0; i < i1; ++i) {
      uint8_t* d = dst.Row(static_cast<int32_t>(dy + i)) + (dx + s.j0) * 4;
      const uint8_t* p = src.Row(static_cast<int32_t>(map.Source(sy, i))) + (sx + s.j0);
      for (int32_t j = 0, n = s.Width(); j < n; ++j, d += 4) {
        // Entries are four bytes apart: index 5 takes bytes 20 to 22, and the fourth byte is
        // ignored. The palette must reach as far as the highest index in the source. Index 0 is
        // drawn like the others here, unlike in BlitIndices without an alpha plane.
        const uint8_t* entry = palette + p[j] * 4;
        d[0] = entry[0];
        d[1] = entry[1];
        d[2] = entry[2];
      }
    }
  });
}

void BlitAlpha(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
               int32_t sx, int32_t sy) {
  Blend2(src, dst, dx, dy, width, height, sx, sy, K().alpha_plain, K().alpha_vector);
}

void BlitOpacity(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                 int32_t sx, int32_t sy, int32_t k) {
  Blend2K(src, dst, dx, dy, width, height, sx, sy, std::clamp(k, 0, 255), K().opacity_plain,
          K().opacity_vector);
}

void BlitAlphaOpacity(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                      int32_t sx, int32_t sy, int32_t k) {
  // Full opacity needs no extra factor, so it takes the plain alpha path. The kernel below then
  // receives k only in the range 0 to 254.
  if (k >= 255) return BlitAlpha(src, dst, dx, dy, width, height, sx, sy);
  Blend2K(src, dst, dx, dy, width, height, sx, sy, std::max(k, 0), K().alpha_opacity_plain,
          K().alpha_opacity_vector);
}

void BlitAdd(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
             int32_t sx, int32_t sy) {
  Blend2(src, dst, dx, dy, width, height, sx, sy, K().add_plain, K().add_vector);
}

void BlitSubtract(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                  int32_t sx, int32_t sy) {
  Blend2(src, dst, dx, dy, width, height, sx, sy, K().subtract_plain, K().subtract_vector);
}

void BlitOverBase(const CBuffer& src, const CBuffer& base, CBuffer& dst, int32_t dx, int32_t dy,
                  int32_t width, int32_t height, int32_t sx, int32_t sy) {
  Blend3(src, base, dst, dx, dy, width, height, sx, sy, K().over_base_plain, K().over_base_vector);
}

void BlitAddOverBase(const CBuffer& src, const CBuffer& base, CBuffer& dst, int32_t dx, int32_t dy,
                     int32_t width, int32_t height, int32_t sx, int32_t sy) {
  Blend3(src, base, dst, dx, dy, width, height, sx, sy, K().add_over_base_plain, K().add_over_base_vector);
}

void BlitSubtractOverBase(const CBuffer& src, const CBuffer& base, CBuffer& dst, int32_t dx, int32_t dy,
                          int32_t width, int32_t height, int32_t sx, int32_t sy) {
  Blend3(src, base, dst, dx, dy, width, height, sx, sy, K().subtract_over_base_plain,
         K().subtract_over_base_vector);
}

void BlitSilhouette(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                    int32_t sx, int32_t sy, int32_t r, int32_t g, int32_t b) {
  const Span s = Clip32(src, dst, dx, dy, width, height, sx, sy);
  if (s.Empty()) return;
  // Each component is clamped before it is shifted, or a value above 255 would spill into its
  // neighbour. r = 255, g = 128, b = 0 packs to 0x00FF8000.
  const uint32_t bgr = static_cast<uint32_t>(std::clamp(b, 0, 255)) |
                       static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8 |
                       static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16;
  const blit_rows::RowColour fn = K().silhouette;
  ForRows(src, dst, s, dx, dy, sx, sy,
          [&](uint32_t* d, const uint32_t* p, int n, int64_t) { fn(d, p, n, bgr); });
}

// Swaps the outer colour bytes: 0x00112233 becomes the pixel 0x00332211. The whole pixel is
// stored, so the destination's alpha becomes 0, unlike in the 24-bit and palette copies, which
// keep it.
void BlitFill(CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height, uint32_t colour) {
  if (!Is32(dst)) return;
  const Span s = ClipToDestination(dst, dx, dy, width, height);
  if (s.Empty()) return;
  // 0x00BBGGRR to the bytes blue, green, red, alpha 0.
  const uint32_t pixel = (colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16;
  // When the fill spans full rows without padding, each band is a single run across row ends,
  // which lets even a narrow buffer reach the string store's 256 pixel minimum.
  const bool whole_rows = dx + s.j0 == 0 && s.Width() == dst.width() && dst.stride() == s.Width() * 4;
  ForBands(
      dst, s, true,
      [&](int64_t i0, int64_t i1) {
        if (whole_rows) {
          FillRun(dst.Row32(static_cast<int32_t>(dy + i0)), (i1 - i0) * s.Width(), pixel);
          return;
        }
        for (int64_t i = i0; i < i1; ++i)
          FillRun(dst.Row32(static_cast<int32_t>(dy + i)) + (dx + s.j0), s.Width(), pixel);
      },
      kSharedFillPixels);
}

// Transparency has two forms. Without an alpha plane, index 0 is the hole; with one, alpha alone
// decides and index 0 is an ordinary colour. Skipped pixels stay untouched, and drawn ones get
// alpha 0. The rows run on the calling thread whatever the size.
void BlitIndices(const IndexedPicture& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width,
                 int32_t height, int32_t sx, int32_t sy) {
  if (src.indices == nullptr || src.palette == nullptr || !Is32(dst)) return;
  Span s = ClipToDestination(dst, dx, dy, width, height);
  LimitColumns(s, sx, src.width, 1);
  LimitRows(s, sy, src.height, 1);
  if (s.Empty()) return;
  const uint8_t* pal = src.palette;
  for (int64_t i = s.i0; i < s.i1; ++i) {
    uint8_t* d = dst.Row(static_cast<int32_t>(dy + i)) + (dx + s.j0) * 4;
    // Indices are packed with no row padding, so the picture's width serves as its stride. The
    // alpha plane has the same layout and shares this offset.
    const size_t offset = static_cast<size_t>(sy + i) * static_cast<size_t>(src.width) + (sx + s.j0);
    const uint8_t* idx = src.indices + offset;
    const int32_t n = s.Width();
    if (src.alpha == nullptr) {
      for (int32_t j = 0; j < n; ++j, d += 4) {
        if (idx[j] == 0) continue;
        const uint8_t* p = pal + idx[j] * 4;
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
        d[3] = 0;
      }
      continue;
    }
    const uint8_t* alpha = src.alpha + offset;
    for (int32_t j = 0; j < n; ++j, d += 4) {
      const int a = alpha[j];
      if (a == 0) continue;
      const uint8_t* p = pal + idx[j] * 4;
      // A shortcut only: at a = 255 the formula below gives d * 1 / 256 = 0 plus p * 256 / 256 =
      // p, the same colour.
      if (a == 255) {
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
      } else {
        // multiply[255 - a][c] + multiply[a][p], multiply[x][v] = v * (x + 1) / 256.
        for (int c = 0; c < 3; ++c)
          d[c] = static_cast<uint8_t>((d[c] * (256 - a) >> 8) + (p[c] * (a + 1) >> 8));
      }
      d[3] = 0;
    }
  }
}

void BlitScaled(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                int32_t sx, int32_t sy, int32_t src_width, int32_t src_height, bool blend) {
  if (!Is32(src) || !Is32(dst) || src_width <= 0 || src_height <= 0 || src.width() <= 0 || src.height() <= 0)
    return;
  // Clips against the destination only. Samples outside the source are clamped to its edge pixels
  // instead of being dropped. A width or height of zero or less ends here, so the sampling never
  // divides by zero.
  const Span s = ClipToDestination(dst, dx, dy, width, height);
  if (s.Empty()) return;
  // Nearest sample, single precision, truncated after adding 0.5. A magnified last sample can
  // round up to src_width: it is held at the rectangle's last column, and every sample is kept
  // inside the source buffer.
  auto sample = [](int64_t j, int32_t from, int32_t to, int32_t origin, int32_t limit) {
    // Stretching 2 columns to 4 gives 0.5, 1.0, 1.5 and 2.0, truncated to 0, 1, 1 and 2; the last
    // is then held at 1. Since j counts from the unclipped edge, cutting off the left side does
    // not shift the remaining samples.
    int64_t v = static_cast<int64_t>(
        static_cast<float>(j) * static_cast<float>(from) / static_cast<float>(to) + 0.5f);
    v = std::min<int64_t>(v, from - 1);
    return static_cast<int32_t>(std::clamp<int64_t>(origin + v, 0, limit - 1));
  };
  // The column samples are the same for every row, so they are worked out once; the bands only
  // read them.
  std::vector<int32_t> columns(static_cast<size_t>(s.Width()));
  for (int64_t j = s.j0; j < s.j1; ++j) columns[j - s.j0] = sample(j, src_width, width, sx, src.width());
  const int32_t n = s.Width();
  const blit_rows::Row2 put = blend ? K().alpha_colour : K().merge_colour;
  ForBands(dst, s, Disjoint(src, dst), [&](int64_t i0, int64_t i1) {
    // Each source row is gathered once; magnified rows that repeat it reuse the gathered samples.
    std::vector<uint32_t> row(static_cast<size_t>(n));
    // The gathered row and this marker belong to one band, so threads do not share them. Samples
    // are clamped to 0 or more, so -1 matches no row and the first one is always gathered.
    int32_t gathered = -1;
    for (int64_t i = i0; i < i1; ++i) {
      const int32_t source_row = sample(i, src_height, height, sy, src.height());
      if (source_row != gathered) {
        const uint32_t* p = src.Row32(source_row);
        for (int32_t j = 0; j < n; ++j) row[j] = p[columns[j]];
        gathered = source_row;
      }
      put(dst.Row32(static_cast<int32_t>(dy + i)) + (dx + s.j0), row.data(), n);
    }
  });
}

namespace {
// Averages blocks of kScale x kScale source pixels, for a scale of 2 or 4. Position and size are
// in destination pixels, while sx and sy are in source pixels.
template <int kScale>
void Reduce(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
            int32_t sx, int32_t sy) {
  if (!Is32(src) || !Is32(dst)) return;
  Span s = ClipToDestination(dst, dx, dy, width, height);
  // A destination pixel cut off at the left or top moves the source by a whole block.
  LimitColumns(s, sx, src.width(), kScale);
  LimitRows(s, sy, src.height(), kScale);
  if (s.Empty()) return;
  // The shift divides by the number of samples in a block: 4 samples shift by 2, 16 by 4. The
  // result is truncated, so 10 + 11 + 11 + 11 = 43 gives 10. The largest sum, 16 * 255 = 4080,
  // comes back to 255 and fits its byte.
  constexpr int kShift = kScale == 2 ? 2 : 4;
  const int32_t n = s.Width();
  ForBands(dst, s, Disjoint(src, dst), [&](int64_t b0, int64_t b1) {
    for (int64_t i = b0; i < b1; ++i) {
      uint32_t* d = dst.Row32(static_cast<int32_t>(dy + i)) + (dx + s.j0);
      const int32_t row0 = static_cast<int32_t>(sy + i * kScale);
      const int64_t col0 = sx + s.j0 * kScale;
      for (int32_t j = 0; j < n; ++j) {
        uint32_t sum[3] = {0, 0, 0};
        for (int y = 0; y < kScale; ++y) {
          const uint32_t* p = src.Row32(row0 + y) + col0 + int64_t{j} * kScale;
          for (int x = 0; x < kScale; ++x) {
            sum[0] += p[x] & 0xFF;
            sum[1] += p[x] >> 8 & 0xFF;
            sum[2] += p[x] >> 16 & 0xFF;
          }
        }
        // Only the three colour bytes are averaged; the destination keeps its own alpha byte.
        d[j] = (d[j] & 0xFF000000u) | (sum[0] >> kShift) | (sum[1] >> kShift) << 8 | (sum[2] >> kShift) << 16;
      }
    }
  });
}
}  // namespace

void BlitHalf(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
              int32_t sx, int32_t sy) {
  Reduce<2>(src, dst, dx, dy, width, height, sx, sy);
}

void BlitQuarter(const CBuffer& src, CBuffer& dst, int32_t dx, int32_t dy, int32_t width, int32_t height,
                 int32_t sx, int32_t sy) {
  Reduce<4>(src, dst, dx, dy, width, height, sx, sy);
}

// Zooms around the middle of the destination and returns the rectangle it covers there. Pixels
// outside that rectangle are not cleared, so they keep their old content.
platform::Rect ScaleAndCentre(const CBuffer& src, CBuffer& dst, float factor) {
  const int32_t w = dst.width(), h = dst.height();
  const int32_t cx = w / 2, cy = h / 2;
  // Enlarging shows a smaller part of the source across the whole destination. At w = 1280 and
  // factor 2, the part is 640 wide and starts at 640 - 320 = 320. The centre comes from the
  // destination's size, so the picture stays centred only if the source has that size too.
  if (factor > 1.0f) {
    const auto sw = static_cast<int32_t>(static_cast<float>(w) / factor);
    const auto sh = static_cast<int32_t>(static_cast<float>(h) / factor);
    BlitScaled(src, dst, 0, 0, w, h, cx - sw / 2, cy - sh / 2, sw, sh, false);
    return {0, 0, w, h};
  }
  if (factor < 1.0f) {
    if (!(factor > 0.0f)) return {cx, cy, cx, cy};  // nothing to draw, and no float out of int range
    const auto dw = static_cast<int32_t>(factor * static_cast<float>(w));
    const auto dh = static_cast<int32_t>(factor * static_cast<float>(h));
    if (dw <= 0 || dh <= 0) return {cx, cy, cx, cy};
    // The far edges are the near edges plus the size, so an odd size loses no pixel to the
    // halving. At w = 1280 and factor 0.5 the rectangle runs from 320 to 960.
    const platform::Rect r{cx - dw / 2, cy - dh / 2, cx - dw / 2 + dw, cy - dh / 2 + dh};
    BlitScaled(src, dst, r.left, r.top, dw, dh, 0, 0, src.width(), src.height(), false);
    return r;
  }
  // Reached at factor 1, and also for a NaN factor, because both comparisons above are false for
  // it.
  BlitScaled(src, dst, 0, 0, w, h, 0, 0, w, h, false);
  return {0, 0, w, h};
}

}  // namespace nem
