/*
 * Draws single frames of picture-to-picture transitions and of fades through black or white on a
 * 1280 x 720 screen. StepScreenTransition turns elapsed time into a progress value p, or for the
 * blinds and combs counts its own calls, and hands p to a helper that writes the frame from the
 * old and new pictures into the front buffer. What must survive between calls (line counters, last
 * drawn area, wave phase, random state) lives in the caller's TransitionWork, so one work object
 * belongs to one running transition. Several effects write only their newly uncovered pixels and
 * rely on what the front already holds. Clock-driven steps report the end without drawing, so the
 * finished picture is not painted here. StepFade keeps no state and shifts the brightness of a
 * back picture.
 */
#include "graphics/transitions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "graphics/blit.h"
#include "graphics/blit_rows.h"
#include "graphics/row_workers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nem {

namespace {

constexpr int32_t kW = 1280, kH = 720;
constexpr int32_t kCx = 640, kCy = 360;

// Rows of a step are independent of each other: they are shared with the destination's helper
// threads when it has them, and the bytes are the same however they are shared.
template <class F>
void ForRows(const CBuffer& dst, int32_t begin, int32_t end, F&& band) {
  if (end <= begin) return;
  if (RowWorkers* workers = dst.workers()) {
    // The lambda holds band by reference, so it must not be called after this function has
    // returned.
    workers->For(begin, end, [&band](int64_t i0, int64_t i1) {
      band(static_cast<int32_t>(i0), static_cast<int32_t>(i1));
    });
  } else {
    band(begin, end);
  }
}

// Elapsed time as a fraction of the duration in units of 1/scale, rounded down: 250 of 1000 at
// scale 256 gives 64. The result is not capped at scale, so callers compare with >= to find the
// end.
uint32_t Progress(uint32_t elapsed, int32_t duration, uint32_t scale) {
  // A zero or negative duration counts as already complete, which also keeps the division below
  // from dividing by zero.
  if (duration <= 0) return scale;
  // The product needs 64 bits: at scale 256 a 32-bit one would wrap from elapsed 16777216 on.
  return static_cast<uint32_t>(uint64_t{elapsed} * scale / static_cast<uint32_t>(duration));
}

void Copy(const CBuffer& src, CBuffer& dst) {
  BlitCopy(src, dst, 0, 0, kW, kH, 0, 0);
}

void CopyRect(const CBuffer& src, CBuffer& dst, int32_t x, int32_t y, int32_t w, int32_t h) {
  BlitCopy(src, dst, x, y, w, h, x, y);
}

// Right and bottom are exclusive, so the size is a plain difference and an empty rectangle gives a
// size of zero.
void CopyRect(const CBuffer& src, CBuffer& dst, const platform::Rect& r) {
  CopyRect(src, dst, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A filled circle of `src` centred on the screen's centre: every pixel whose distance is at
// most the radius.
void CopyCircle(const CBuffer& src, CBuffer& dst, int32_t radius) {
  if (radius < 0) return;
  const int64_t r2 = int64_t{radius} * radius;
  // Keeping y within radius of the centre also keeps r2 - dy * dy from going negative under the
  // square root.
  const int32_t top = std::max(0, kCy - radius), bottom = std::min(kH - 1, kCy + radius);
  for (int32_t y = top; y <= bottom; ++y) {
    const int64_t dy = y - kCy;
    const auto half = static_cast<int32_t>(std::sqrt(static_cast<double>(r2 - dy * dy)));
    // sqrt can land one off for large squares: settle it exactly.
    int32_t hw = half;
    while (int64_t{hw + 1} * (hw + 1) + dy * dy <= r2) ++hw;
    while (hw > 0 && int64_t{hw} * hw + dy * dy > r2) --hw;
    const int32_t x0 = std::max(0, kCx - hw), x1 = std::min(kW - 1, kCx + hw);
    if (x0 <= x1) CopyRect(src, dst, x0, y, x1 - x0 + 1, 1);
  }
}

// The bounding square of what CopyCircle draws for the same radius, clipped to the screen. The + 1
// turns the circle's inclusive last column and row into exclusive edges; without it one column and
// one row of an old circle would stay behind when effect 23 repaints the square.
platform::Rect CircleSquare(int32_t radius) {
  return {std::max(0, kCx - radius), std::max(0, kCy - radius), std::min(kW, kCx + radius + 1),
          std::min(kH, kCy + radius + 1)};
}

// The sweep line's stand-in for the tangent.
double SweepSlope(double degrees) {
  if (degrees <= 45.0) return degrees / 45.0;
  if (degrees >= 90.0) return 1e9;
  return 45.0 / (90.0 - degrees);
}

// How many columns the sweep line lies from the centre column at a given row distance: 100 rows at
// 60 degrees give 150.
int32_t SweepColumns(int32_t distance, double degrees) {
  const double s = std::trunc(distance * SweepSlope(degrees));
  // The clamp comes before the cast because distance times 1e9 does not fit an int32_t.
  return static_cast<int32_t>(std::clamp(s, 0.0, 640.0));
}

// Draws the new pixels of quadrant q (0 top-right, 1 bottom-right, 2 bottom-left, 3 top-left)
// swept by the local angle (0 ... 90 degrees).
void SweepQuadrant(const CBuffer& fresh, CBuffer& front, int q, double angle) {
  const bool upper = q == 0 || q == 3;
  const int32_t y0 = upper ? 0 : kCy, y1 = upper ? kCy : kH;
  for (int32_t y = y0; y < y1; ++y) {
    // The distance is 0 on row 359 and 1 on row 360, so it is never negative in either half.
    const int32_t d = upper ? 359 - y : y - 359;
    switch (q) {
      case 0:
        CopyRect(fresh, front, kCx, y, SweepColumns(d, angle), 1);
        break;
      case 1: {
        const int32_t s = SweepColumns(d, 90.0 - angle);
        CopyRect(fresh, front, kCx + s, y, kW - kCx - s, 1);
        break;
      }
      case 2: {
        const int32_t s = SweepColumns(d, angle);
        CopyRect(fresh, front, kCx - s, y, s, 1);
        break;
      }
      default:
        CopyRect(fresh, front, 0, y, kCx - SweepColumns(d, 90.0 - angle), 1);
        break;
    }
  }
}

void CopyQuadrant(const CBuffer& src, CBuffer& dst, int q) {
  const int32_t x = q == 0 || q == 1 ? kCx : 0, y = q == 1 || q == 2 ? kCy : 0;
  CopyRect(src, dst, x, y, kCx, kCy);
}

// Each colour byte of a block replaced by the block's mean (integer division); alpha kept.
void MeanBlock(const CBuffer& src, CBuffer& dst, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  uint64_t sum[3] = {};
  for (int32_t y = y0; y < y0 + h; ++y) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(src.Row32(y) + x0);
    for (int32_t x = 0; x < w; ++x, p += 4) {
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
    }
  }
  const uint64_t n = uint64_t(w) * uint64_t(h);
  // Byte 0 goes into the low 8 bits and the alpha mask below keeps the top 8, so the byte view and
  // the 32-bit view of a pixel agree only on a little-endian machine.
  const uint32_t mean = static_cast<uint32_t>(sum[0] / n) | static_cast<uint32_t>(sum[1] / n) << 8 |
                        static_cast<uint32_t>(sum[2] / n) << 16;
  for (int32_t y = y0; y < y0 + h; ++y) {
    const uint32_t* s = src.Row32(y) + x0;
    uint32_t* d = dst.Row32(y) + x0;
    for (int32_t x = 0; x < w; ++x) d[x] = (s[x] & 0xFF000000u) | mean;
  }
}

void Mosaic(const CBuffer& src, CBuffer& dst, int32_t block) {
  block = std::max(1, block);
  // Whole rows of blocks are shared out, so no block is split between two threads. Block size 32
  // gives (720 + 31) / 32 = 23 rows of blocks, the last one 16 pixels high.
  ForRows(dst, 0, (kH + block - 1) / block, [&](int32_t r0, int32_t r1) {
    for (int32_t y = r0 * block; y < std::min(kH, r1 * block); y += block)
      for (int32_t x = 0; x < kW; x += block)
        MeanBlock(src, dst, x, y, std::min(block, kW - x), std::min(block, kH - y));
  });
}

// Each pixel the mean of the pixels of its row within `radius`, the window cut at the edges.
// Sums come from the row's running totals; the division by the window's size is a
// multiplication by 2^40 / size rounded up, exact for sums below 2^20 and sizes below 2^12.
void BoxBlur(const CBuffer& src, CBuffer& dst, int32_t radius) {
  if (radius <= 0) {
    Copy(src, dst);
    return;
  }
  // The window of each column is the same on every row, so its limits and reciprocal are worked
  // out once and only read by the bands.
  std::vector<uint64_t> inverse(static_cast<size_t>(kW));
  std::vector<int32_t> low(static_cast<size_t>(kW)), high(static_cast<size_t>(kW));
  for (int32_t x = 0; x < kW; ++x) {
    low[static_cast<size_t>(x)] = std::max(0, x - radius);
    // The upper limit is exclusive. With radius 10, column 0 has the window 0 to 11 and n = 11.
    high[static_cast<size_t>(x)] = std::min(kW - 1, x + radius) + 1;
    const auto n = static_cast<uint64_t>(high[static_cast<size_t>(x)] - low[static_cast<size_t>(x)]);
    inverse[static_cast<size_t>(x)] = ((uint64_t{1} << 40) + n - 1) / n;
  }
  ForRows(dst, 0, kH, [&](int32_t y0, int32_t y1) {
    // One array of totals per band, because bands can run side by side. Entry x + 1 holds the sums
    // of pixels 0 to x and entry 0 stays zero, so any window is one subtraction: for x = 100 and
    // radius 2 it is entry 103 minus entry 98, five pixels.
    std::vector<uint32_t> total(static_cast<size_t>(kW + 1) * 4);
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* s = reinterpret_cast<const uint8_t*>(src.Row32(y));
      uint8_t* d = reinterpret_cast<uint8_t*>(dst.Row32(y));
      uint32_t* t = total.data();
      uint32_t b = 0, g = 0, r = 0;
      t[0] = t[1] = t[2] = 0;
      for (int32_t x = 0; x < kW; ++x) {
        b += s[x * 4];
        g += s[x * 4 + 1];
        r += s[x * 4 + 2];
        t[(x + 1) * 4] = b;
        t[(x + 1) * 4 + 1] = g;
        t[(x + 1) * 4 + 2] = r;
      }
      for (int32_t x = 0; x < kW; ++x) {
        const uint64_t m = inverse[static_cast<size_t>(x)];
        const size_t lo = static_cast<size_t>(low[static_cast<size_t>(x)]) * 4;
        const size_t hi = static_cast<size_t>(high[static_cast<size_t>(x)]) * 4;
        // The widest window is 1280 pixels, whose sum is at most 326400, which stays inside the
        // limits given above for an exact result.
        const uint64_t mb = ((t[hi] - t[lo]) * m) >> 40, mg = ((t[hi + 1] - t[lo + 1]) * m) >> 40;
        const uint64_t mr = ((t[hi + 2] - t[lo + 2]) * m) >> 40;
        const uint32_t alpha = static_cast<uint32_t>(s[x * 4 + 3]) << 24;
        const uint32_t pixel = static_cast<uint32_t>(mb | mg << 8 | mr << 16) | alpha;
        std::memcpy(d + x * 4, &pixel, 4);
      }
    }
  });
}

// The state must not be zero: shifts and exclusive ors of zero give zero for ever.
uint32_t NextRandom(uint32_t& state) {
  // xorshift32: a fixed sequence, so a headless run stays the same from run to run.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Runs of random length 1 ... longest along rows (vertical = false) or columns, each run filled
// with its mean colour.
void Smear(const CBuffer& src, CBuffer& dst, int32_t longest, bool vertical, uint32_t& random) {
  longest = std::max(1, longest);
  if (!vertical) {
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW;) {
        // The remainder plus one is at least 1, so x moves on every turn, and the minimum cuts the
        // last run at the right edge. Rows are done in order on one thread because the draws are
        // interleaved with the drawing.
        const int32_t run = std::min(kW - x, static_cast<int32_t>(NextRandom(random) % longest) + 1);
        MeanBlock(src, dst, x, y, run, 1);
        x += run;
      }
    }
    return;
  }
  // Every column's run ends are drawn first, in column order, so the picture does not depend
  // on how the work is shared. Then sixteen columns (one cache line of a row) at a time, the
  // runs' sums are gathered and their means written, both passes row by row.
  std::vector<int32_t> ends;
  // The ends of column x are entries first[x] up to but not including first[x + 1] of the flat
  // list; the extra last element closes column 1279.
  std::vector<size_t> first(static_cast<size_t>(kW) + 1);
  for (int32_t x = 0; x < kW; ++x) {
    first[static_cast<size_t>(x)] = ends.size();
    for (int32_t y = 0; y < kH;) {
      // The last end of every column is exactly kH. The passes below depend on it: their index can
      // then never step past the column's own runs.
      y = std::min(kH, y + static_cast<int32_t>(NextRandom(random) % longest) + 1);
      ends.push_back(y);
    }
  }
  first[static_cast<size_t>(kW)] = ends.size();
  constexpr int kLanes = 16;
  ForRows(dst, 0, (kW + kLanes - 1) / kLanes, [&](int32_t strip0, int32_t strip1) {
    std::vector<std::array<uint32_t, 3>> sums;
    for (int32_t x0 = strip0 * kLanes; x0 < std::min(kW, strip1 * kLanes); x0 += kLanes) {
      const int lanes = std::min(kLanes, kW - x0);
      const size_t base = first[static_cast<size_t>(x0)];
      // Holds the runs of this strip only, so a run's index in the flat list has base subtracted
      // before it is used here.
      sums.assign(first[static_cast<size_t>(x0 + lanes)] - base, {0, 0, 0});
      std::array<size_t, kLanes> at{};
      for (int l = 0; l < lanes; ++l) at[l] = first[static_cast<size_t>(x0 + l)];
      for (int32_t y = 0; y < kH; ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(src.Row32(y) + x0);
        for (int l = 0; l < lanes; ++l) {
          // One step is enough, since each run covers at least one row. With ends 200, 450 and
          // 720, row 200 is the first of the second run.
          if (y >= ends[at[l]]) ++at[l];
          auto& sum = sums[at[l] - base];
          sum[0] += row[l * 4];
          sum[1] += row[l * 4 + 1];
          sum[2] += row[l * 4 + 2];
        }
      }
      // Sums become means in place.
      for (int l = 0; l < lanes; ++l) {
        int32_t begin = 0;
        for (size_t r = first[static_cast<size_t>(x0 + l)]; r < first[static_cast<size_t>(x0 + l + 1)]; ++r) {
          auto& sum = sums[r - base];
          const auto n = static_cast<uint32_t>(ends[r] - begin);
          // Element 0 is read before it is overwritten with the packed colour; from here on
          // elements 1 and 2 are no longer needed. The divisor is at least 1 because the ends of a
          // column strictly increase.
          sum[0] = sum[0] / n | (sum[1] / n) << 8 | (sum[2] / n) << 16;
          begin = ends[r];
        }
        // Back to the column's first run, as the writing pass starts again at row 0.
        at[l] = first[static_cast<size_t>(x0 + l)];
      }
      for (int32_t y = 0; y < kH; ++y) {
        const uint32_t* s = src.Row32(y) + x0;
        uint32_t* d = dst.Row32(y) + x0;
        for (int l = 0; l < lanes; ++l) {
          if (y >= ends[at[l]]) ++at[l];
          d[l] = (s[l] & 0xFF000000u) | sums[at[l] - base][0];
        }
      }
    }
  });
}

// The dither patterns: bit i of entry n is cell i (1 = old picture).
constexpr std::array<const char*, 16> kDither = {
    "1111111111111111", "1111011111111111", "1111011111111101", "1111010111111101",
    "1111010111110101", "1111010110110101", "1110010110110101", "1010011110100101",
    "1010010100100101", "1000010100100101", "0000010100100101", "0000010100000101",
    "0000010100000001", "0000010000000001", "0000010000000000", "0000000000000000"};

// Each cell covers 4 x 4 pixels, so a pattern repeats every 16 pixels both ways. Entries 0 and 15
// are entirely old and entirely new.
void Dither(const CBuffer& old_picture, const CBuffer& new_picture, CBuffer& front, int pattern) {
  const char* cells = kDither[static_cast<size_t>(std::clamp(pattern, 0, 15))];
  ForRows(front, 0, kH, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const int32_t cell_row = (y / 4) % 4;
      const uint32_t* o = old_picture.Row32(y);
      const uint32_t* n = new_picture.Row32(y);
      uint32_t* d = front.Row32(y);
      for (int32_t x = 0; x < kW; x += 4) {
        // The strings run column by column: character i is column i / 4, row i % 4. In pattern 1
        // the only zero is character 4, so the new picture shows in pixels 4 to 7 of rows 0 to 3
        // of each tile.
        const bool old = cells[4 * ((x / 4) % 4) + cell_row] == '1';
        // Copies four pixels at once, which needs a screen width divisible by 4.
        std::memcpy(d + x, (old ? o : n) + x, 16);
      }
    }
  });
}

// Shifts every row sideways by a sine of its row number, with an amplitude of x times the screen
// width. At x = 0.25 the amplitude is 320, so a sine of 0.5 moves the row 160 pixels right;
// columns with no source pixel become 0.
void Wave(const CBuffer& src, CBuffer& front, double x, float phase) {
  ForRows(front, 0, kH, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const auto shift = static_cast<int32_t>(std::floor(x * 1280.0 * std::sin(phase + 0.05 * y)));
      uint32_t* d = front.Row32(y);
      const uint32_t* s = src.Row32(y);
      for (int32_t i = 0; i < kW; ++i) {
        const int32_t from = i - shift;
        d[i] = from >= 0 && from < kW ? s[from] : 0;
      }
    }
  });
}

// The explosion's pieces: a fixed pseudo-random destination for each of the 1024 pieces on the
// 800 x 600 design picture, with the first and last entries as the effect has always used them.
const std::array<std::array<int16_t, 2>, 1024>& ExplosionTargets() {
  static const auto table = [] {
    std::array<std::array<int16_t, 2>, 1024> t{};
    uint32_t state = 0x1234567u;
    for (auto& entry : t) {
      entry[0] = static_cast<int16_t>(NextRandom(state) % 799 + 1);
      entry[1] = static_cast<int16_t>(NextRandom(state) % 600);
    }
    const int16_t head[][2] = {{391, 21}, {742, 381}, {34, 117}, {600, 223}, {584, 481}};
    const int16_t tail[][2] = {{479, 260}, {593, 338}, {634, 318}};
    for (size_t i = 0; i < 5; ++i) t[i] = {head[i][0], head[i][1]};
    for (size_t i = 0; i < 3; ++i) t[1021 + i] = {tail[i][0], tail[i][1]};
    return t;
  }();
  return table;
}

constexpr int16_t kExplosionRows[32] = {9,   27,  46,  65,  84,  102, 121, 140, 159, 177, 196,
                                        215, 234, 252, 271, 290, 309, 327, 346, 365, 384, 402,
                                        421, 440, 459, 477, 496, 515, 534, 552, 571, 590};

// Discs cut from the old picture fly in straight lines from their grid places to their targets
// over the new picture, shrinking from radius 9 to 0. Discs later in the grid cover earlier ones.
void Explosion(const CBuffer& old_picture, const CBuffer& new_picture, CBuffer& front, double x) {
  Copy(new_picture, front);
  const int32_t radius = static_cast<int32_t>(std::trunc((1.0 - x) * 9.0));
  if (radius < 0) return;
  const auto& targets = ExplosionTargets();
  for (int r = 0; r < 32; ++r) {
    for (int k = 0; k < 32; ++k) {
      const auto& target = targets[static_cast<size_t>(32 * r + k)];
      // Design coordinates are scaled to the screen by integer division: the first piece, at 12
      // and 9, starts at pixel 19, 10.
      const int32_t sx = (12 + 25 * k) * kW / 800, sy = kExplosionRows[r] * kH / 600;
      const int32_t tx = target[0] * kW / 800, ty = target[1] * kH / 600;
      // At x = 0.5 the first piece has sx = 19 and tx = 391 * 1280 / 800 = 625, so px = 19 + 303 =
      // 322.
      const int32_t px = sx - static_cast<int32_t>(std::trunc((sx - tx) * x));
      const int32_t py = sy - static_cast<int32_t>(std::trunc((sy - ty) * x));
      for (int32_t dy = -radius; dy <= radius; ++dy) {
        int32_t hw = 0;
        while ((hw + 1) * (hw + 1) + dy * dy <= radius * radius) ++hw;
        BlitCopy(old_picture, front, px - hw, py + dy, 2 * hw + 1, 1, sx - hw, sy + dy);
      }
    }
  }
}

// front = new + (((old - new) x h) >> 7) per byte, with v = r + 256 - p for the pixel's rule
// value r. The plain form blends the colour bytes with h = clamp(v >> 1, 0, 128) and keeps the
// new alpha; the vector form blends all four bytes with h = clamp(v, 0, 255) >> 1 (the packed
// lanes' min(255, v) >> 1 before p reaches 256 and max(0, v) >> 1 after, in one rule).
int32_t RuleWeight(int32_t r, int32_t p, bool vector) {
  const int32_t v = r + 256 - p;
  return vector ? std::clamp(v, 0, 255) >> 1 : std::clamp(v >> 1, 0, 128);
}

// The rule holds one byte per pixel in rows of kW without padding. The SSE2 loop and the plain
// loop after it must give the same bytes, so a change to the rule belongs in both and in
// RuleWeight.
void RuleStep(const CBuffer& old_picture, const CBuffer& new_picture, CBuffer& front, const uint8_t* rule,
              int32_t p) {
  const bool vector = front.VectorForm();
  ForRows(front, 0, kH, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* values = rule + static_cast<size_t>(y) * kW;
      const uint8_t* o = reinterpret_cast<const uint8_t*>(old_picture.Row32(y));
      const uint8_t* n = reinterpret_cast<const uint8_t*>(new_picture.Row32(y));
      uint8_t* d = reinterpret_cast<uint8_t*>(front.Row32(y));
      int32_t x = 0;
#if defined(__SSE2__)
      const __m128i zero = _mm_setzero_si128();
      const __m128i offset = _mm_set1_epi16(static_cast<int16_t>(256 - p));
      const __m128i low = _mm_setzero_si128();
      const __m128i high = _mm_set1_epi16(static_cast<int16_t>(vector ? 255 : 128));
      // In the plain form the alpha lanes get weight 0, so the blend returns the new alpha
      // unchanged.
      const __m128i keep_alpha = vector ? _mm_set1_epi16(-1) : _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
      for (; x + 4 <= kW; x += 4) {
        int32_t four;
        std::memcpy(&four, values + x, 4);
        __m128i r = _mm_cvtsi32_si128(four);
        r = _mm_unpacklo_epi8(r, r);
        r = _mm_unpacklo_epi8(r, r);  // each rule value four times
        __m128i h0 = _mm_add_epi16(_mm_unpacklo_epi8(r, zero), offset);
        __m128i h1 = _mm_add_epi16(_mm_unpackhi_epi8(r, zero), offset);
        if (vector) {
          // The order of clamp and shift differs between the two forms, as in RuleWeight: limiting
          // to 255 before halving tops out at 127, halving first and limiting to 128 allows the
          // full weight.
          h0 = _mm_srai_epi16(_mm_min_epi16(_mm_max_epi16(h0, low), high), 1);
          h1 = _mm_srai_epi16(_mm_min_epi16(_mm_max_epi16(h1, low), high), 1);
        } else {
          h0 = _mm_min_epi16(_mm_max_epi16(_mm_srai_epi16(h0, 1), low), high);
          h1 = _mm_min_epi16(_mm_max_epi16(_mm_srai_epi16(h1, 1), low), high);
        }
        h0 = _mm_and_si128(h0, keep_alpha);
        h1 = _mm_and_si128(h1, keep_alpha);
        const __m128i ov = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + x * 4));
        const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + x * 4));
        const __m128i nl = _mm_unpacklo_epi8(nv, zero), nh = _mm_unpackhi_epi8(nv, zero);
        const __m128i dl = _mm_sub_epi16(_mm_unpacklo_epi8(ov, zero), nl);
        const __m128i dh = _mm_sub_epi16(_mm_unpackhi_epi8(ov, zero), nh);
        // The low 16 bits of the product are enough: the largest magnitude is 255 * 128 = 32640,
        // inside the signed range. The arithmetic shift rounds down like the plain form's: old 0,
        // new 255 and weight 64 give 255 - 128 = 127.
        const __m128i rl = _mm_add_epi16(nl, _mm_srai_epi16(_mm_mullo_epi16(dl, h0), 7));
        const __m128i rh = _mm_add_epi16(nh, _mm_srai_epi16(_mm_mullo_epi16(dh, h1), 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), _mm_packus_epi16(rl, rh));
      }
#endif
      // With SSE2 the loop above has already covered all 1280 columns; without it this loop does
      // the whole row.
      for (; x < kW; ++x) {
        const int32_t h = RuleWeight(values[x], p, vector);
        for (int b = 0; b < 4; ++b) {
          const int32_t hb = b == 3 && !vector ? 0 : h;
          const size_t i = static_cast<size_t>(x) * 4 + static_cast<size_t>(b);
          d[i] = static_cast<uint8_t>(n[i] + (((o[i] - n[i]) * hb) >> 7));
        }
      }
    }
  });
}

// The old picture with the new one over it at opacity k: the bytes of a copy of the old picture
// followed by BlitOpacity of the new one, made row by row so that each row is still in the cache
// when it is blended.
void CrossFade(const CBuffer& old_picture, const CBuffer& new_picture, CBuffer& front, int32_t k) {
  const blit_rows::RowKernels& kernels = blit_rows::BestKernels();
  // The width is even, so the vector form applies whenever the front screen allows it.
  const blit_rows::Row2K blend = front.VectorForm() ? kernels.opacity_vector : kernels.opacity_plain;
  k = std::clamp(k, 0, 255);
  ForRows(front, 0, kH, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      uint32_t* d = front.Row32(y);
      std::memcpy(d, old_picture.Row32(y), size_t{kW} * 4);
      blend(d, new_picture.Row32(y), kW, k);
    }
  });
}

// In these three effects the old picture is scaled away, and their end is reported as kEndedOut
// instead of kEnded.
bool IsOut(int effect) {
  return effect == 17 || effect == 19 || effect == 21;
}

}  // namespace

bool IsScreenTransition(int effect) {
  return (effect >= effect::kCrossFade && effect <= effect::kLastTransition && effect != 8) ||
         effect == effect::kLoadFade;
}

// Adds the offset to the colour bytes with saturation: -100 turns 60 into 0 and 200 into 100. The
// rectangle is clipped to both buffers, and an empty result draws nothing.
void AddOffset(const CBuffer& src, CBuffer& dst, const platform::Rect& rect, int32_t offset) {
  const int32_t x0 = std::max({0, rect.left}), y0 = std::max({0, rect.top});
  const int32_t x1 = std::min({rect.right, src.width(), dst.width()});
  const int32_t y1 = std::min({rect.bottom, src.height(), dst.height()});
  if (x0 >= x1 || y0 >= y1) return;
  // Beyond 255 either way every colour byte is already saturated, and the vector path needs an
  // amount that fits one byte.
  const int32_t add = std::clamp(offset, -255, 255);
  std::array<uint8_t, 256> table;
  for (int v = 0; v < 256; ++v)
    table[static_cast<size_t>(v)] = static_cast<uint8_t>(std::clamp(v + add, 0, 255));
  const int32_t bytes = (x1 - x0) * 4;
  ForRows(dst, y0, y1, [&](int32_t r0, int32_t r1) {
    for (int32_t y = r0; y < r1; ++y) {
      const uint8_t* s = reinterpret_cast<const uint8_t*>(src.Row32(y) + x0);
      uint8_t* d = reinterpret_cast<uint8_t*>(dst.Row32(y) + x0);
      int32_t i = 0;
#if defined(__SSE2__)
      // Saturating adds and subtracts are the clamp; the alpha bytes are taken from the source.
      const uint8_t amount = static_cast<uint8_t>(add < 0 ? -add : add);
      // The top byte of each 32-bit lane stays 0, so the saturating step leaves alpha as it was.
      const __m128i step = _mm_set1_epi32(amount | amount << 8 | amount << 16);
      for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         add < 0 ? _mm_subs_epu8(v, step) : _mm_adds_epu8(v, step));
      }
#endif
      // Finishes the up to three pixels left by the 16-byte steps, or the whole row without SSE2.
      for (; i < bytes; i += 4) {
        d[i] = table[s[i]];
        d[i + 1] = table[s[i + 1]];
        d[i + 2] = table[s[i + 2]];
        d[i + 3] = s[i + 3];
      }
    }
  });
}

// Zooms and turns clockwise around the screen's centre by looking up, for each target pixel, the
// source pixel it came from. Below factor 1 only the smaller centred area is written and the rest
// of dst stays as it was.
void RotateAndZoom(const CBuffer& src, CBuffer& dst, float factor, float degrees) {
  const int32_t w = kW, h = kH;
  // Written as a negation so that a NaN factor is turned away too.
  if (!(factor > 0.0f)) return;
  // The nearest-sample tables of the zoom, as scale-and-centre takes them.
  platform::Rect area{0, 0, w, h};
  int32_t sx = 0, sy = 0, sw = w, sh = h;
  if (factor > 1.0f) {
    // Enlarging reads a smaller centred part of the source: factor 2 takes 640 x 360 pixels
    // starting at 320, 180. The minimum of 1 below keeps the part from becoming empty at very
    // large factors.
    sw = static_cast<int32_t>(static_cast<float>(w) / factor);
    sh = static_cast<int32_t>(static_cast<float>(h) / factor);
    sw = std::max(sw, 1);
    sh = std::max(sh, 1);
    sx = kCx - sw / 2;
    sy = kCy - sh / 2;
  } else if (factor < 1.0f) {
    const auto dw = static_cast<int32_t>(factor * static_cast<float>(w));
    const auto dh = static_cast<int32_t>(factor * static_cast<float>(h));
    if (dw <= 0 || dh <= 0) return;
    area = {kCx - dw / 2, kCy - dh / 2, kCx - dw / 2 + dw, kCy - dh / 2 + dh};
  }
  const int32_t aw = area.right - area.left, ah = area.bottom - area.top;
  auto sample = [](int32_t j, int32_t from, int32_t to, int32_t origin) {
    auto v = static_cast<int32_t>(static_cast<float>(j) * static_cast<float>(from) / static_cast<float>(to) +
                                  0.5f);
    // Rounding can reach one past the end, so the index is capped: stretching 640 to 1280, j =
    // 1279 gives 639.5 + 0.5 = 640 and becomes 639.
    return origin + std::min(v, from - 1);
  };
  std::vector<int32_t> columns(static_cast<size_t>(aw));
  for (int32_t j = 0; j < aw; ++j) columns[static_cast<size_t>(j)] = sample(j, sw, aw, sx) - kCx;
  const double radians = static_cast<double>(degrees) * 6.283185307 / 360.0;
  // Sine and cosine are kept in 1/128 units, which the shift by 7 removes after the products are
  // added. At 0 degrees c is 128 and s is 0, so each sample maps to itself.
  const auto c = static_cast<int32_t>(std::cos(radians) * 128.0);
  const auto s = static_cast<int32_t>(std::sin(radians) * 128.0);
  ForRows(dst, 0, ah, [&](int32_t i0, int32_t i1) {
    for (int32_t i = i0; i < i1; ++i) {
      const int32_t ry = sample(i, sh, ah, sy) - kCy;
      uint32_t* d = dst.Row32(area.top + i) + area.left;
      const int32_t base_x = s * ry, base_y = c * ry;
      for (int32_t j = 0; j < aw; ++j) {
        const int32_t rx = columns[static_cast<size_t>(j)];
        const int32_t px = ((base_x + c * rx) >> 7) + kCx;
        const int32_t py = ((base_y - s * rx) >> 7) + kCy;
        // The turned position can fall outside the source even when the unturned one did not, so
        // each pixel is checked and takes 0 there.
        d[j] = px >= 0 && px < src.width() && py >= 0 && py < src.height() ? src.Row32(py)[px] : 0;
      }
    }
  });
}

// The caller repeats this until something other than kDrawn comes back. With finish set, nothing
// is drawn and the end is reported at once.
TransitionStep StepScreenTransition(int effect, uint32_t elapsed, int32_t duration, bool finish,
                                    TransitionWork& work, const TransitionPictures& pictures) {
  const CBuffer& old_picture = pictures.old_picture;
  const CBuffer& new_picture = pictures.new_picture;
  CBuffer& front = pictures.front;
  const bool first = !work.started;
  work.started = true;
  const TransitionStep ended = IsOut(effect) ? TransitionStep::kEndedOut : TransitionStep::kEnded;

  // The blinds and comb wipes count steps; the others follow the clock.
  if (effect >= 9 && effect <= 16) {
    // For these effects duration is the spacing of the lines in pixels, not a time, and elapsed is
    // not used. The pace is one group of lines per call.
    const int32_t step = std::max(1, duration);
    if (finish) return ended;
    if (effect <= 12) {
      // With spacing 40, call k of effect 9 draws columns k, 40 + k, 80 + k and so on, 32 in all;
      // the fortieth call draws the last group and also reports the end.
      const int32_t k = work.blind;
      const bool columns = effect <= 10;
      const int32_t offset = effect == 9 || effect == 11 ? k : step - k;
      const int32_t extent = columns ? kW : kH;
      for (int32_t at = offset; at < extent; at += step) {
        if (at < 0) continue;
        if (columns)
          CopyRect(new_picture, front, at, 0, 1, kH);
        else
          CopyRect(new_picture, front, 0, at, kW, 1);
      }
      if (++work.blind >= step) return ended;
      return TransitionStep::kDrawn;
    }
    const int32_t c = work.comb;
    const bool columns = effect <= 14;
    const int32_t extent = columns ? kW : kH;
    // The limit grows with c, so each call reaches further across the screen while the gaps
    // between earlier lines fill up. With spacing 10 the first call draws columns 0 to 90 in tens
    // and the second 1 to 101.
    for (int32_t i = 0; i <= step + c - 1; ++i) {
      const int32_t at = effect == 13 || effect == 15 ? step * i + c : extent - step * i - c;
      if (at < 0 || at >= extent) continue;
      if (columns)
        CopyRect(new_picture, front, at, 0, 1, kH);
      else
        CopyRect(new_picture, front, 0, at, kW, 1);
    }
    ++work.comb;
    // Spacing 10 across 1280 columns ends with call 128. The product is taken in 64 bits so that a
    // large spacing cannot overflow it.
    if (int64_t{step} * work.comb >= extent) return ended;
    return TransitionStep::kDrawn;
  }

  const bool doubled = effect == effect::kRule || effect == 29 || effect == 30;
  // The doubled effects run p over two spans of 256: mosaic and blur need one for each picture,
  // and the rule needs the extra span so that its highest values also finish.
  const uint32_t end = doubled ? 512 : 256;
  uint32_t p = doubled ? 2 * Progress(elapsed, duration, 512) : Progress(elapsed, duration, 256);
  if (finish) p = end;
  // From here on p is below end, so for the single-span effects 256 - p is at least 1 and x stays
  // below 1. The divisions and sizes below depend on that.
  if (p >= end) return ended;
  const double x = p / 256.0;

  switch (effect) {
    case effect::kCrossFade:
    case effect::kLoadFade:
      CrossFade(old_picture, new_picture, front, static_cast<int32_t>(p));
      break;
    case effect::kRule:
      // Without a rule picture the new picture is shown at once and the steps go on until the
      // clock ends them.
      if (pictures.rule)
        RuleStep(old_picture, new_picture, front, pictures.rule, static_cast<int32_t>(p));
      else
        Copy(new_picture, front);
      break;
    case 17:
      ScaleAndCentre(old_picture, front, 255.0f / static_cast<float>(256 - p));
      break;
    case 18:
      // The lower limit of 1 avoids a division by zero on the first step; the factor falls from
      // 255 to 1.
      ScaleAndCentre(new_picture, front, 255.0f / static_cast<float>(std::clamp<uint32_t>(p, 1, 255)));
      break;
    case 19:
      // The shrinking picture leaves a border behind, so each step first repaints the area of the
      // previous one with the new picture. Starting with the whole screen makes the first step lay
      // down the entire background.
      if (first) work.last = {0, 0, kW, kH};
      CopyRect(new_picture, front, work.last);
      work.last =
          ScaleAndCentre(old_picture, front, static_cast<float>(255 - static_cast<int32_t>(p)) / 255.0f);
      break;
    case 20:
      // No background is repainted: the growing picture covers its earlier, smaller self, and
      // around it the front keeps what it held before.
      ScaleAndCentre(new_picture, front, static_cast<float>(p) / 255.0f);
      break;
    case 21:
      // The angle factor makes one full turn over the effect: 255 * 1.4117647 is just about 360
      // degrees.
      RotateAndZoom(old_picture, front, 255.0f / static_cast<float>(256 - p),
                    static_cast<float>(p) * 1.4117647f);
      break;
    case 22:
      RotateAndZoom(new_picture, front, 255.0f / static_cast<float>(std::max<uint32_t>(p, 1)),
                    static_cast<float>(p) * 1.4117647f);
      break;
    case 23: {
      // Same repainting scheme as effect 19, with the circle's bounding square as the area to
      // restore. At p = 0 the radius is 733, close to the 734.3 pixels from the centre to a
      // corner.
      if (first) work.last = {0, 0, kW, kH};
      CopyRect(new_picture, front, work.last);
      const auto radius = static_cast<int32_t>(std::floor((255 - static_cast<int32_t>(p)) * 2.8784313));
      CopyCircle(old_picture, front, radius);
      work.last = CircleSquare(radius);
      break;
    }
    case 24:
      CopyCircle(new_picture, front, static_cast<int32_t>(std::floor(p * 2.8784313)));
      break;
    case 25: {
      // All four quadrants are swept together, each through its own 90 degrees; at p = 128 each
      // stands at 45.
      const double angle = std::min<uint32_t>(p, 255) / 256.0 * 90.0;
      for (int q = 0; q < 4; ++q) SweepQuadrant(new_picture, front, q, angle);
      break;
    }
    case 26: {
      const double angle = std::min<uint32_t>(p, 255) / 255.0 * 360.0;
      for (int q = 0; q < 4; ++q) {
        // One hand goes round the screen. At p = 128 it stands at about 180.7 degrees: quadrants 0
        // and 1 are copied whole, quadrant 2 is swept by 0.7 degrees and quadrant 3 is left alone.
        const double local = angle - 90.0 * q;
        if (local >= 90.0)
          CopyQuadrant(new_picture, front, q);
        else if (local >= 0.0)
          SweepQuadrant(new_picture, front, q, local);
      }
      break;
    }
    case 27:
    case 28: {
      const bool rows = effect == 27;
      const int32_t extent = rows ? kH : kW;
      int32_t e = static_cast<int32_t>(std::floor(extent * (std::min<uint32_t>(p, 255) / 255.0)));
      // Keeps the widths and start columns of the vertical bands even, the condition CrossFade
      // names for the vector form.
      if (!rows) e += e & 1;
      auto band = [&](const CBuffer& over, int32_t from, int32_t count) {
        if (count <= 0) return;
        if (rows)
          BlitOpacity(over, front, 0, from, kW, count, 0, from, 128);
        else
          BlitOpacity(over, front, from, 0, count, kH, from, 0, 128);
      };
      // Half-blended bands first grow inwards from both edges until they meet, then shrink back
      // outwards and leave the new picture between them. With rows, p = 64 blends 180 rows at each
      // edge; p = 192 gives e = 542, so 178 rows at each edge are still blended.
      if (e <= extent / 2) {
        Copy(old_picture, front);
        band(new_picture, 0, e);
        band(new_picture, extent - e, e);
      } else {
        Copy(new_picture, front);
        band(old_picture, 0, extent - e);
        band(old_picture, e, extent - e);
      }
      break;
    }
    case 29:
    case 30: {
      const bool second = p >= 256;
      // Rises to 1 at p = 256 and falls again, and the picture is swapped at that peak, where it
      // is least recognisable. At p = 384 the amount is 0.5: blocks of 24 pixels or a blur radius
      // of 160.
      const double amount = second ? (512 - p) / 256.0 : x;
      const CBuffer& src = second ? new_picture : old_picture;
      if (effect == 29)
        Mosaic(src, front, static_cast<int32_t>(std::floor(amount * 32 + 8)));
      else
        BoxBlur(src, front, static_cast<int32_t>(std::floor(amount * 320)));
      break;
    }
    case 31:
      Dither(old_picture, new_picture, front, static_cast<int>(std::floor(x * 16)));
      break;
    case 32: {
      Wave(old_picture, front, x, work.wave_phase);
      // The phase advances per drawn step, not by the clock, and is wrapped to stay below a full
      // circle.
      work.wave_phase += 0.1f;
      if (work.wave_phase >= static_cast<float>(2 * std::numbers::pi))
        work.wave_phase -= static_cast<float>(2 * std::numbers::pi);
      break;
    }
    case 33: {
      const auto band = static_cast<int32_t>(std::floor(x * 360)),
                 cut = static_cast<int32_t>(std::floor(x * 640));
      BlitFill(front, 0, 0, kW, band, 0);
      BlitFill(front, 0, kH - band, kW, band, 0);
      // Above and below are filled with 0 while the old picture is cropped at the sides and
      // stretched to full width. At x = 0.5, columns 320 to 959 fill rows 180 to 539. The check
      // keeps an empty size from reaching the scaler.
      if (kH - 2 * band > 0 && kW - 2 * cut > 0)
        BlitScaled(old_picture, front, 0, band, kW, kH - 2 * band, cut, band, kW - 2 * cut, kH - 2 * band,
                   false);
      break;
    }
    case 34: {
      const auto band = static_cast<int32_t>(std::floor(x * 640)),
                 cut = static_cast<int32_t>(std::floor(x * 360));
      BlitFill(front, 0, 0, band, kH, 0);
      BlitFill(front, kW - band, 0, band, kH, 0);
      // The same squeeze turned by 90 degrees: at x = 0.5, rows 180 to 539 are stretched to full
      // height in columns 320 to 959.
      if (kW - 2 * band > 0 && kH - 2 * cut > 0)
        BlitScaled(old_picture, front, band, 0, kW - 2 * band, kH, band, cut, kW - 2 * band, kH - 2 * cut,
                   false);
      break;
    }
    case 35:
    case 36:
      // The longest run grows from 16 to 271 pixels over the effect.
      Smear(old_picture, front, static_cast<int32_t>(std::floor(x * 256 + 16)), effect == 35, work.random);
      break;
    case 37:
      Explosion(old_picture, new_picture, front, x);
      break;
    default:  // not a transition of this table: show the new picture
      return TransitionStep::kEnded;
  }
  return TransitionStep::kDrawn;
}

// Every step starts again from the untouched back picture, so offsets do not add up from step to
// step. At p = 64 a colour byte of 200 becomes 136 when fading out to black and 8 when fading in
// from it.
TransitionStep StepFade(int effect, uint32_t elapsed, int32_t duration, bool finish, const CBuffer& back,
                        CBuffer& front) {
  const uint32_t t = Progress(elapsed, duration, 256);
  if (finish || t >= 256) return TransitionStep::kEnded;
  const auto p = static_cast<int32_t>(t);
  const platform::Rect all{0, 0, kW, kH};
  switch (effect) {
    case effect::kFadeOutBlack:
      AddOffset(back, front, all, -p);
      break;
    case effect::kFadeInBlack:
      // Starts at -256, which AddOffset limits to -255, full black, and ends at -1 just before the
      // end is reported.
      AddOffset(back, front, all, -(256 - p));
      break;
    case effect::kFadeOutWhite:
      AddOffset(back, front, all, p);
      break;
    default:
      AddOffset(back, front, all, 256 - p);
      break;
  }
  return TransitionStep::kDrawn;
}

}  // namespace nem
