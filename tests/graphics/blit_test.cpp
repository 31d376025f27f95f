/*
 * Checks the pixel blits against Model, a slow byte-by-byte version of the same arithmetic, and
 * against constants worked out by hand. The modelled blends, silhouette aside, have two forms that
 * round differently: the vector form serves an even clipped width unless the destination's
 * processor flag is 0, and the plain form serves the rest, so the tests run odd and even widths.
 * One Members table drives both the clipping test and the helper-thread test, while the row
 * kernels are called directly in each form. Random pictures come from fixed seeds, so a failure
 * can be repeated.
 */
#include "graphics/blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/blit_rows.h"
#include "graphics/buffer.h"
#include "graphics/row_workers.h"

namespace nem {
namespace {

// ---- an independent model of the arithmetic, one byte at a time ------------------------------
int B(uint32_t p, int i) {
  // The shift binds tighter than the mask. Byte 0 is blue, 1 green, 2 red and 3 alpha. The result
  // is a signed int so that differences such as s - c can go negative.
  return static_cast<int>(p >> (8 * i) & 0xFF);
}
// Inverse of B. The mask keeps an out-of-range value from spilling into its neighbours but does
// not saturate: 256 would be stored as 0.
uint32_t Pack(const int v[4]) {
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i) r |= static_cast<uint32_t>(v[i] & 0xFF) << (8 * i);
  return r;
}
// Dividing by 256 leaves full alpha one short of the source: from 0 to 255 at a = 255 gives 65025
// >> 8 = 254. Negative differences round down too: from 255 to 0 at a = 128 gives -32640 >> 8 =
// -128, so 127.
int Plain(int c, int s, int a) {
  return c + (((s - c) * a) >> 8);
}
// Drops the lowest bit of a, so alpha 0 and 1 both leave c unchanged, and white over black at 255
// gives 255 * 127 >> 7 = 253, one less than Plain.
int Vec(int c, int s, int a) {
  return std::clamp(c + (((s - c) * (a >> 1)) >> 7), 0, 255);
}

// The OverBase operations blend the source over a separate base picture, then store, add or
// subtract that blend. The others do not read the base.
enum class Op {
  kAlpha,
  kOpacity,
  kAlphaOpacity,
  kAdd,
  kSubtract,
  kOverBase,
  kAddOverBase,
  kSubOverBase,
  kSilhouette
};

// The new destination pixel for one source pixel s, base pixel b and destination pixel d.
uint32_t Model(Op op, bool vector, uint32_t d, uint32_t s, uint32_t b, int k, uint32_t bgr) {
  int out[4];
  const int sa = B(s, 3);
  // A byte that an operation does not write keeps its destination value. The formulas below read
  // the arguments, never out, so the order of filling does not matter.
  for (int i = 0; i < 4; ++i) out[i] = B(d, i);
  auto colour = [&](auto f) {
    for (int i = 0; i < 3; ++i) out[i] = f(i);
  };
  auto all = [&](auto f) {
    for (int i = 0; i < 4; ++i) out[i] = f(i);
  };
  switch (op) {
    case Op::kAlpha:
      if (vector) {
        // The vector form treats alpha as a fourth channel: source alpha 255 over destination
        // alpha 0 stores 253. The plain form stores the source alpha as it is.
        all([&](int i) { return Vec(B(d, i), B(s, i), sa); });
      } else {
        colour([&](int i) { return Plain(B(d, i), B(s, i), sa); });
        out[3] = sa;
      }
      break;
    case Op::kOpacity:
      // The weight is k for the whole picture, not the source alpha. The plain form keeps the
      // destination alpha.
      if (vector)
        all([&](int i) { return Vec(B(d, i), B(s, i), k); });
      else
        colour([&](int i) { return Plain(B(d, i), B(s, i), k); });
      break;
    case Op::kAlphaOpacity: {
      // From 255 up the source alpha is used unscaled, because 255 * 255 >> 8 would lose one.
      // Below that it is scaled: k = 200 with alpha 255 gives 51000 >> 8 = 199. A negative k
      // counts as 0.
      const int a = k >= 255 ? sa : sa * std::max(k, 0) >> 8;
      if (vector) {
        all([&](int i) { return Vec(B(d, i), B(s, i), a); });
      } else {
        colour([&](int i) { return Plain(B(d, i), B(s, i), a); });
        out[3] = a;
      }
      break;
    }
    case Op::kAdd:
      // Sums stop at 255 instead of wrapping: 200 + 100 gives 255. The vector form adds alpha as
      // well.
      if (vector)
        all([&](int i) { return std::min(255, B(d, i) + B(s, i)); });
      else
        colour([&](int i) { return std::min(255, B(d, i) + B(s, i)); });
      break;
    case Op::kSubtract:
      if (vector)
        all([&](int i) { return std::max(0, B(d, i) - B(s, i)); });
      else
        colour([&](int i) { return std::max(0, B(d, i) - B(s, i)); });
      break;
    case Op::kOverBase:
    case Op::kAddOverBase:
    case Op::kSubOverBase: {
      // The blend is over the base, so kOverBase ignores the old destination colour completely;
      // the other two combine the blend with it.
      auto over = [&](int i) {
        return vector ? Vec(B(b, i), B(s, i), sa) : Plain(B(b, i), B(s, i), sa) & 0xFF;
      };
      auto combine = [&](int i) {
        if (op == Op::kOverBase) return over(i);
        if (op == Op::kAddOverBase) return std::min(255, B(d, i) + over(i));
        return std::max(0, B(d, i) - over(i));
      };
      if (vector) {
        all(combine);
      } else {
        colour(combine);
        // Even when colour is added or subtracted, the plain form overwrites alpha with the
        // source's. The vector form runs alpha through combine like a colour.
        out[3] = sa;
      }
      break;
    }
    case Op::kSilhouette:
      // Only the source's alpha counts, not its colour, and both forms agree. With alpha 128,
      // destination 0 and target 240, the result is 128 * 240 >> 8 = 120.
      colour([&](int i) { return B(d, i) + ((sa * (B(bgr, i) - B(d, i))) >> 8); });
      break;
  }
  return Pack(out);
}

// Create takes the height before the width. The check is an EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value. With mmx null, even widths get the vector
// form.
CBuffer Make(int w, int h, uint32_t fill = 0, const int* mmx = nullptr) {
  CBuffer b;
  EXPECT_EQ(b.Create(CBuffer::kMemory, h, w, mmx), CBuffer::kOk);
  for (int y = 0; y < h; ++y) std::fill_n(b.Row32(y), w, fill);
  return b;
}

// Advances the caller's generator, so buffers filled in turn differ and their contents depend on
// the order of the calls.
void Randomise(CBuffer& b, std::mt19937& rng) {
  // Alpha 0 and 255 and the extreme colour bytes show up often: they are where forms differ.
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<uint32_t> any;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      uint32_t v = any(rng);
      // One draw picks at most one of the four special cases, each with a chance of one in ten;
      // the other six in ten pixels stay as drawn.
      const int p = pick(rng);
      if (p == 0) v |= 0xFF000000u;
      if (p == 1) v &= 0x00FFFFFFu;
      if (p == 2) v = 0xFFFFFFFFu;
      if (p == 3) v = 0;
      b.At(x, y) = v;
    }
  }
}

// ---- the values the system is known for ------------------------------------------------------
TEST(BlitValues, OpaqueWhiteOverBlackRoundsDifferentlyPerForm) {
  for (int width : {1, 3, 2, 4}) {
    CBuffer src = Make(width, 1, 0xFFFFFFFFu), dst = Make(width, 1, 0);
    BlitAlpha(src, dst, 0, 0, width, 1, 0, 0);
    // Plain gives colour 254 and stores alpha 255; the vector form gives 253 in all four bytes.
    const uint32_t want = width % 2 ? 0xFFFEFEFEu : 0xFDFDFDFDu;
    for (int x = 0; x < width; ++x) EXPECT_EQ(dst.At(x, 0), want) << "width " << width;
  }
  // Without the processor flag every width takes the per-byte arithmetic.
  const int no_mmx = 0;
  // The flag is given to the destination alone, and that is enough to switch an even width to the
  // plain form.
  CBuffer src = Make(2, 1, 0xFFFFFFFFu), dst = Make(2, 1, 0, &no_mmx);
  BlitAlpha(src, dst, 0, 0, 2, 1, 0, 0);
  EXPECT_EQ(dst.At(0, 0), 0xFFFEFEFEu);
}

// Opacities outside 0 to 255 must act like the nearest limit, and full opacity must equal
// BlitAlpha exactly. Widths 5 and 6 check this in both forms.
TEST(BlitValues, OpacityLimits) {
  std::mt19937 rng(7);
  for (int width : {5, 6}) {
    CBuffer src = Make(width, 3), base = Make(width, 3);
    Randomise(src, rng);
    Randomise(base, rng);
    // Each call starts from a fresh copy of base; otherwise the second blit of a pair would blend
    // over the first one's result. Reading width * 3 pixels from row 0 relies on 32-bit rows lying
    // back to back.
    auto run = [&](auto&& blit) {
      CBuffer d = Make(width, 3);
      for (int y = 0; y < 3; ++y) std::memcpy(d.Row32(y), base.Row32(y), width * 4u);
      blit(d);
      return std::vector<uint32_t>(d.Row32(0), d.Row32(0) + width * 3);
    };
    EXPECT_EQ(run([&](CBuffer& d) { BlitOpacity(src, d, 0, 0, width, 3, 0, 0, 256); }),
              run([&](CBuffer& d) { BlitOpacity(src, d, 0, 0, width, 3, 0, 0, 255); }));
    EXPECT_EQ(run([&](CBuffer& d) { BlitOpacity(src, d, 0, 0, width, 3, 0, 0, -4); }),
              run([&](CBuffer& d) { BlitOpacity(src, d, 0, 0, width, 3, 0, 0, 0); }));
    EXPECT_EQ(run([&](CBuffer& d) { BlitAlphaOpacity(src, d, 0, 0, width, 3, 0, 0, 255); }),
              run([&](CBuffer& d) { BlitAlpha(src, d, 0, 0, width, 3, 0, 0); }));
    EXPECT_EQ(run([&](CBuffer& d) { BlitAlphaOpacity(src, d, 0, 0, width, 3, 0, 0, 1000); }),
              run([&](CBuffer& d) { BlitAlpha(src, d, 0, 0, width, 3, 0, 0); }));
    EXPECT_EQ(run([&](CBuffer& d) { BlitAlphaOpacity(src, d, 0, 0, width, 3, 0, 0, -1); }),
              run([&](CBuffer& d) { BlitAlphaOpacity(src, d, 0, 0, width, 3, 0, 0, 0); }));
  }
}

TEST(BlitValues, NegativePositionCutsTheSourceLeftAndTop) {
  CBuffer src = Make(20, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 20; ++x) src.At(x, y) = 0xFF000000u | (y << 8) | x;
  CBuffer dst = Make(30, 4, 0xDEADBEEFu);
  // The source pixels hold their own row and column, so a wrong offset shows in the value. Ten
  // columns and one row are cut, so destination (x, y) takes source (10 + x, 1 + y) and only 10 x
  // 3 pixels are written.
  BlitCopy(src, dst, -10, -1, 20, 4, 0, 0);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(dst.At(x, 0), 0xFF000000u | (1 << 8) | (10 + x));
    EXPECT_EQ(dst.At(x, 2), 0xFF000000u | (3 << 8) | (10 + x));
  }
  EXPECT_EQ(dst.At(10, 0), 0xDEADBEEFu);
  EXPECT_EQ(dst.At(0, 3), 0xDEADBEEFu);
  // Within one buffer an overlapping copy reads every pixel before it is overwritten.
  CBuffer one = Make(6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) one.At(x, y) = y * 6 + x;
  // Moving down and right, a plain top-down copy would read row 1 after overwriting it. The copy
  // back below moves the other way, so both row orders are tested.
  BlitCopy(one, one, 1, 1, 5, 5, 0, 0);
  for (int y = 1; y < 6; ++y)
    for (int x = 1; x < 6; ++x) EXPECT_EQ(one.At(x, y), static_cast<uint32_t>((y - 1) * 6 + x - 1));
  BlitCopy(one, one, 0, 0, 5, 5, 1, 1);
  EXPECT_EQ(one.At(0, 0), 0u);
  EXPECT_EQ(one.At(4, 4), 28u);  // the first copy put 28 at (5, 5)
  // The blends clip the same way (an even width adds all four bytes).
  CBuffer dst2 = Make(30, 4, 0);
  BlitAdd(src, dst2, -10, 0, 20, 1, 0, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(dst2.At(x, 0), 0xFF000000u | (10 + x));
  EXPECT_EQ(dst2.At(10, 0), 0u);
}

TEST(BlitValues, IndexedPictures) {
  uint8_t palette[1024] = {};
  for (int i = 0; i < 256; ++i) {
    palette[i * 4] = static_cast<uint8_t>(i);            // blue
    palette[i * 4 + 1] = static_cast<uint8_t>(255 - i);  // green
    palette[i * 4 + 2] = 200;                            // red
  }
  const uint8_t indices[4] = {0, 7, 9, 200};
  const uint8_t alpha[4] = {255, 0, 128, 255};
  CBuffer dst = Make(4, 1, 0x11223344u);
  // Plain 8-bit: index 0 is transparent.
  BlitIndices({indices, palette, nullptr, 4, 1}, dst, 0, 0, 4, 1, 0, 0);
  EXPECT_EQ(dst.At(0, 0), 0x11223344u);
  // Entry 7 has blue 7, green 248 and red 200. The destination's alpha byte, 0x11, becomes 0.
  EXPECT_EQ(dst.At(1, 0), 0x00C8F807u);
  // Alpha plane: alpha 0 keeps the destination although the index is not 0; index 0 at alpha
  // 255 writes its colour; a half alpha mixes through the multiply table.
  dst = Make(4, 1, 0x11223344u);
  BlitIndices({indices, palette, alpha, 4, 1}, dst, 0, 0, 4, 1, 0, 0);
  EXPECT_EQ(dst.At(0, 0), 0x00C8FF00u);
  EXPECT_EQ(dst.At(1, 0), 0x11223344u);
  // The destination weight is 255 - 128 = 127. Each product is cut to an integer before the sum:
  // blue is 68 * 128 / 256 = 34 plus 9 * 129 / 256 = 4, so 38. One division of the total could
  // round differently.
  const auto mul = [](int a, int v) { return v * (a + 1) / 256; };
  const uint32_t mixed = static_cast<uint32_t>(mul(127, 0x44) + mul(128, 9)) |
                         static_cast<uint32_t>(mul(127, 0x33) + mul(128, 246)) << 8 |
                         static_cast<uint32_t>(mul(127, 0x22) + mul(128, 200)) << 16;
  EXPECT_EQ(dst.At(2, 0), mixed);
  EXPECT_EQ(dst.At(3, 0), 0x00C837C8u);
}

TEST(BlitValues, FillCopy24AndPalette) {
  CBuffer dst = Make(3, 2, 0xFFFFFFFFu);
  // Clipping leaves columns 1 and 2 of row 0. Red and blue change places on the way to the pixel,
  // and alpha becomes 0.
  BlitFill(dst, 1, -1, 5, 2, 0x00332211u);  // 0x00BBGGRR
  EXPECT_EQ(dst.At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(dst.At(1, 0), 0x00112233u);
  EXPECT_EQ(dst.At(2, 0), 0x00112233u);
  EXPECT_EQ(dst.At(1, 1), 0xFFFFFFFFu);

  // Long runs, whole frames and parts of rows.
  CBuffer wide = Make(300, 4, 0xFFFFFFFFu);
  // The first fill covers whole rows; the second leaves one pixel at each end of row 3, so a run
  // that is one pixel too long shows there.
  BlitFill(wide, 0, 1, 300, 2, 0x00010203u);
  BlitFill(wide, 1, 3, 298, 1, 0x00010203u);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool inside = (y == 1 || y == 2) || (y == 3 && x >= 1 && x < 299);
      ASSERT_EQ(wide.At(x, y), inside ? 0x00030201u : 0xFFFFFFFFu) << x << "," << y;
    }

  // Two 24-bit rows of 2 pixels (stride 8); a negative height reads them bottom row first.
  const uint8_t rows24[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  CBuffer src24;
  src24.Wrap(2, 24, 2, rows24);
  CBuffer out = Make(2, 2, 0xAA000000u);
  // Destination row 0 takes source row 1, bytes 7, 8, 9, as blue, green, red. The 0xAA alpha stays
  // because 24-bit pixels carry none.
  BlitCopy24(src24, out, 0, 0, 2, -2, 0, 0);
  EXPECT_EQ(out.At(0, 0), 0xAA090807u);
  EXPECT_EQ(out.At(1, 1), 0xAA060504u);
  BlitCopy24(src24, out, 0, 0, 2, 2, 0, 0);
  EXPECT_EQ(out.At(0, 0), 0xAA030201u);

  uint8_t palette[1024] = {};
  // The fourth byte, 0x99, must not reach the picture: the checks below expect the destination's
  // 0xAA.
  palette[4 * 5] = 0x10, palette[4 * 5 + 1] = 0x20, palette[4 * 5 + 2] = 0x30, palette[4 * 5 + 3] = 0x99;
  const uint8_t rows8[8] = {5, 0, 0, 0, 0, 5, 0, 0};  // 2 x 2 indices, stride 4
  CBuffer src8;
  src8.Wrap(2, 8, 2, rows8);
  out = Make(2, 2, 0xAA000000u);
  BlitCopyPalette(src8, out, 0, 0, 2, -2, 0, 0, palette);
  EXPECT_EQ(out.At(1, 0), 0xAA302010u);  // from the last row; alpha untouched
  EXPECT_EQ(out.At(0, 0), 0xAA000000u);
  EXPECT_EQ(out.At(0, 1), 0xAA302010u);
}

// ---- every blend member against the model, with clipping -------------------------------------
struct Member {
  const char* name;
  Op op;
  // Opacity given to Model; it must equal the number written in the run lambda. Operations without
  // an opacity do not read it.
  int k;
  // Takes source, base, destination, x, y, w, h, sx, sy. One signature for all lets the tests loop
  // over the table; members without a base ignore that argument.
  std::function<void(const CBuffer&, const CBuffer&, CBuffer&, int, int, int, int, int, int)> run;
};

std::vector<Member> Members() {
  return {
      {"alpha", Op::kAlpha, 0,
       [](auto& s, auto&, auto& d, int x, int y, int w, int h, int sx, int sy) {
         BlitAlpha(s, d, x, y, w, h, sx, sy);
       }},
      {"opacity", Op::kOpacity, 77,
       [](auto& s, auto&, auto& d, int x, int y, int w, int h, int sx, int sy) {
         BlitOpacity(s, d, x, y, w, h, sx, sy, 77);
       }},
      {"alpha x opacity", Op::kAlphaOpacity, 200,
       [](auto& s, auto&, auto& d, int x, int y, int w, int h, int sx, int sy) {
         BlitAlphaOpacity(s, d, x, y, w, h, sx, sy, 200);
       }},
      {"add", Op::kAdd, 0,
       [](auto& s, auto&, auto& d, int x, int y, int w, int h, int sx, int sy) {
         BlitAdd(s, d, x, y, w, h, sx, sy);
       }},
      {"subtract", Op::kSubtract, 0,
       [](auto& s, auto&, auto& d, int x, int y, int w, int h, int sx, int sy) {
         BlitSubtract(s, d, x, y, w, h, sx, sy);
       }},
      {"over base", Op::kOverBase, 0,
       [](auto& s, auto& b, auto& d, int x, int y, int w, int h, int sx, int sy) {
         BlitOverBase(s, b, d, x, y, w, h, sx, sy);
       }},
      {"add over base", Op::kAddOverBase, 0,
       [](auto& s, auto& b, auto& d, int x, int y, int w, int h, int sx, int sy) {
         BlitAddOverBase(s, b, d, x, y, w, h, sx, sy);
       }},
      {"subtract over base", Op::kSubOverBase, 0,
       [](auto& s, auto& b, auto& d, int x, int y, int w, int h, int sx, int sy) {
         BlitSubtractOverBase(s, b, d, x, y, w, h, sx, sy);
       }},
      {"silhouette", Op::kSilhouette, 0,
       [](auto& s, auto&, auto& d, int x, int y, int w, int h, int sx, int sy) {
         // Red, green, blue. These must match the bgr constant in MatchTheModelWithClipping, which
         // gives Model the same colour.
         BlitSilhouette(s, d, x, y, w, h, sx, sy, 0x12, 0x80, 0xF0);
       }},
  };
}

TEST(BlitMembers, MatchTheModelWithClipping) {
  struct Case {
    int x, y, w, h, sx, sy;
  };
  // Inside; cut on each side (odd and even clipped widths); source cut; nothing left.
  const Case cases[] = {{3, 2, 9, 5, 1, 1},   {3, 2, 10, 5, 1, 1},   {-3, -2, 12, 6, 4, 3},
                        {-4, 0, 12, 6, 4, 3}, {30, 10, 9, 9, 0, 0},  {31, 14, 20, 20, 2, 2},
                        {0, 0, 40, 16, 0, 0}, {5, 5, 30, 10, 20, 8}, {-50, 0, 10, 5, 0, 0},
                        {2, 2, 0, 5, 0, 0},   {2, 2, 7, -3, 0, 0}};
  std::mt19937 rng(42);
  const uint32_t bgr = 0x0012'80F0u;  // r 0x12, g 0x80, b 0xF0 as pixel bytes
  for (const Member& m : Members()) {
    for (const Case& c : cases) {
      for (int flag : {0, 1}) {
        // The source and destination sizes differ, so a clip against the wrong buffer's limits
        // gives a different result.
        CBuffer src = Make(24, 12), base = Make(24, 12), dst = Make(37, 17, 0, &flag);
        Randomise(src, rng);
        Randomise(base, rng);
        Randomise(dst, rng);
        // The expected picture starts as the whole destination, so a pixel written outside the
        // clipped rectangle fails the comparison too.
        std::vector<uint32_t> want(dst.Row32(0), dst.Row32(0) + 37 * 17);
        // Clip pixel by pixel, then pick the form from the width that is drawn.
        int x0 = 1 << 30, x1 = -(1 << 30);
        // Finds the columns x0 to x1 - 1 that lie inside both buffers. If there are none, x0 stays
        // far above x1 and the drawing loop below does nothing.
        for (int j = 0; j < c.w; ++j) {
          const int dx = c.x + j, sx = c.sx + j;
          if (dx >= 0 && dx < 37 && sx >= 0 && sx < 24) x0 = std::min(x0, j), x1 = std::max(x1, j + 1);
        }
        // The clipped width decides, not the requested one. Both 12-wide cases show it: x = -3
        // leaves 9 columns and is plain, x = -4 leaves 8 and is vector.
        const bool vector = flag == 1 && x1 > x0 && (x1 - x0) % 2 == 0;
        for (int i = 0; i < c.h; ++i) {
          for (int j = x0; j < x1; ++j) {
            const int dx = c.x + j, dy = c.y + i, sx = c.sx + j, sy = c.sy + i;
            // Rows can be skipped here, after the form is chosen, because the height has no say in
            // it.
            if (dy < 0 || dy >= 17 || sy < 0 || sy >= 12) continue;
            uint32_t& d = want[dy * 37 + dx];
            d = Model(m.op, vector, d, src.At(sx, sy), base.At(sx, sy), m.k, bgr);
          }
        }
        m.run(src, base, dst, c.x, c.y, c.w, c.h, c.sx, c.sy);
        const std::vector<uint32_t> got(dst.Row32(0), dst.Row32(0) + 37 * 17);
        ASSERT_EQ(got, want) << m.name << " at " << c.x << "," << c.y << " " << c.w << "x" << c.h << " flag "
                             << flag;
      }
    }
  }
}

// ---- every instruction set against the model ------------------------------------------------
TEST(BlitRows, EveryKernelSetMatchesTheModel) {
  using namespace blit_rows;
  std::vector<const RowKernels*> sets = {&ScalarKernels(), &Sse2Kernels()};
  // A null pointer means the set cannot be used here, so it is left out instead of failing the
  // test.
  if (Avx2Kernels()) sets.push_back(Avx2Kernels());
  if (Avx512Kernels()) sets.push_back(Avx512Kernels());
  std::mt19937 rng(1234);
  std::uniform_int_distribution<uint32_t> any;
  for (const RowKernels* ks : sets) {
    // Lengths lie on and around 4, 8 and 16 pixels, which fill 128, 256 and 512-bit registers, so
    // full blocks and leftovers both run. Kernels do not choose a form, so the vector ones get odd
    // lengths too.
    for (int n : {0, 1, 3, 4, 7, 8, 15, 16, 17, 33, 64, 67}) {
      for (int round = 0; round < 4; ++round) {
        // Rows 0, 1 and 2 are source, base and destination. For n = 0 the buffer is still one
        // pixel wide, but the kernels get length 0.
        CBuffer rows = Make(std::max(n, 1), 3);
        Randomise(rows, rng);
        const uint32_t* s = rows.Row32(0);
        const uint32_t* b = rows.Row32(1);
        const int k = static_cast<int>(any(rng) % 256);
        const uint32_t bgr = any(rng) & 0x00FFFFFFu;
        // Both vectors start from the same destination row, so one kernel's output never feeds the
        // next. A failed ASSERT leaves only this lambda, and the remaining kernels are still
        // checked.
        auto check = [&](const char* what, Op op, bool vector, int kk, auto&& call) {
          std::vector<uint32_t> d(rows.Row32(2), rows.Row32(2) + n), want = d;
          for (int i = 0; i < n; ++i) want[i] = Model(op, vector, want[i], s[i], b[i], kk, bgr);
          call(d.data());
          ASSERT_EQ(d, want) << ks->name << " " << what << " n " << n;
        };
        // At 255 Model switches to the unscaled source alpha. The cap at 254 keeps this check on
        // the multiplied path.
        const int ko = std::min(k, 254);
        check("alpha plain", Op::kAlpha, false, 0, [&](uint32_t* d) { ks->alpha_plain(d, s, n); });
        check("alpha vector", Op::kAlpha, true, 0, [&](uint32_t* d) { ks->alpha_vector(d, s, n); });
        check("opacity plain", Op::kOpacity, false, k, [&](uint32_t* d) { ks->opacity_plain(d, s, n, k); });
        check("opacity vector", Op::kOpacity, true, k, [&](uint32_t* d) { ks->opacity_vector(d, s, n, k); });
        check("alpha opacity plain", Op::kAlphaOpacity, false, ko,
              [&](uint32_t* d) { ks->alpha_opacity_plain(d, s, n, ko); });
        check("alpha opacity vector", Op::kAlphaOpacity, true, ko,
              [&](uint32_t* d) { ks->alpha_opacity_vector(d, s, n, ko); });
        check("add plain", Op::kAdd, false, 0, [&](uint32_t* d) { ks->add_plain(d, s, n); });
        check("add vector", Op::kAdd, true, 0, [&](uint32_t* d) { ks->add_vector(d, s, n); });
        check("subtract plain", Op::kSubtract, false, 0, [&](uint32_t* d) { ks->subtract_plain(d, s, n); });
        check("subtract vector", Op::kSubtract, true, 0, [&](uint32_t* d) { ks->subtract_vector(d, s, n); });
        check("over base plain", Op::kOverBase, false, 0,
              [&](uint32_t* d) { ks->over_base_plain(d, s, b, n); });
        check("over base vector", Op::kOverBase, true, 0,
              [&](uint32_t* d) { ks->over_base_vector(d, s, b, n); });
        check("add over base plain", Op::kAddOverBase, false, 0,
              [&](uint32_t* d) { ks->add_over_base_plain(d, s, b, n); });
        check("add over base vector", Op::kAddOverBase, true, 0,
              [&](uint32_t* d) { ks->add_over_base_vector(d, s, b, n); });
        check("subtract over base plain", Op::kSubOverBase, false, 0,
              [&](uint32_t* d) { ks->subtract_over_base_plain(d, s, b, n); });
        check("subtract over base vector", Op::kSubOverBase, true, 0,
              [&](uint32_t* d) { ks->subtract_over_base_vector(d, s, b, n); });
        check("silhouette", Op::kSilhouette, false, 0, [&](uint32_t* d) { ks->silhouette(d, s, n, bgr); });
        // For kernels with no Op of their own: the expected pixel comes from a function of
        // destination and source.
        auto check_plain = [&](const char* what, auto&& model, auto&& call) {
          std::vector<uint32_t> d(rows.Row32(2), rows.Row32(2) + n), want = d;
          for (int i = 0; i < n; ++i) want[i] = model(want[i], s[i]);
          call(d.data());
          ASSERT_EQ(d, want) << ks->name << " " << what << " n " << n;
        };
        check_plain(
            "copy", [](uint32_t, uint32_t sp) { return sp; }, [&](uint32_t* d) { ks->copy(d, s, n); });
        check_plain(
            "merge colour", [](uint32_t dp, uint32_t sp) { return (dp & 0xFF000000u) | (sp & 0xFFFFFFu); },
            [&](uint32_t* d) { ks->merge_colour(d, s, n); });
        check_plain(
            "alpha colour",
            [&](uint32_t dp, uint32_t sp) {
              // Same colour as the plain alpha blend, but the destination alpha is kept where
              // kAlpha would store the source's.
              return (Model(Op::kAlpha, false, dp, sp, 0, 0, 0) & 0xFFFFFFu) | (dp & 0xFF000000u);
            },
            [&](uint32_t* d) { ks->alpha_colour(d, s, n); });
        // One spare element holds 7 behind the run, so a fill that writes past n is caught.
        std::vector<uint32_t> f(n + 1, 7u);
        ks->fill(f.data(), n, 0x00ABCDEFu);
        for (int i = 0; i < n; ++i) ASSERT_EQ(f[i], 0x00ABCDEFu) << ks->name;
        ASSERT_EQ(f[n], 7u) << ks->name;
      }
    }
  }
}

// ---- scaling and reduction ------------------------------------------------------------------
TEST(BlitScaling, NearestSampleAndBlend) {
  CBuffer src = Make(4, 2);
  for (int x = 0; x < 4; ++x) {
    // Blue holds column * 16 + row, so each sample tells where it was read. The alphas differ from
    // the destination's 0x55, which must survive.
    src.At(x, 0) = 0x80000000u | (x * 0x10);
    src.At(x, 1) = 0xFF000000u | (x * 0x10 + 1);
  }
  // 4 -> 3 columns: j * 4 / 3 + 0.5 gives columns 0, 1, 3; 2 -> 5 rows: 0, 0, 1, 1, 1 (the last
  // magnified sample would round past the source and is held at its last row).
  CBuffer dst = Make(3, 5, 0x55000000u);
  BlitScaled(src, dst, 0, 0, 3, 5, 0, 0, 4, 2, false);
  const uint32_t want_cols[3] = {0x00, 0x10, 0x30};
  const int want_rows[5] = {0, 0, 1, 1, 1};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(dst.At(x, y), 0x55000000u | (want_cols[x] + want_rows[y])) << x << "," << y;
  // Blending mixes the colour by the sample's alpha and keeps the destination alpha.
  CBuffer out = Make(1, 1, 0x55FFFFFFu);
  // Samples source (2, 0), blue 32 with alpha 128. Over white, blue becomes 255 - 112 = 143 and
  // green and red 255 - 128 = 127.
  BlitScaled(src, out, 0, 0, 1, 1, 2, 0, 1, 1, true);
  EXPECT_EQ(out.At(0, 0), 0x55000000u | Pack(std::array<int, 4>{Plain(255, 0x20, 128) & 0xFF,
                                                                Plain(255, 0, 128), Plain(255, 0, 128), 0}
                                                 .data()));
}

TEST(BlitScaling, HalfQuarterAndZoom) {
  CBuffer src = Make(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      src.At(x, y) = static_cast<uint32_t>(x + 8 * y) | (static_cast<uint32_t>(x) << 16);
  CBuffer half = Make(4, 4, 0x77000000u);
  BlitHalf(src, half, 0, 0, 4, 4, 0, 0);
  // Block at (2, 2): blues 18, 19, 26, 27 -> 90 >> 2 = 22; reds 2, 3, 2, 3 -> 10 >> 2 = 2.
  EXPECT_EQ(half.At(1, 1), 0x77000000u | 22u | (2u << 16));
  CBuffer quarter = Make(2, 2, 0);
  // Only one output column is left. It averages source columns 4 to 7 of rows 0 to 3: 280 >> 4 =
  // 17.
  BlitQuarter(src, quarter, -1, 0, 2, 2, 0, 0);  // the cut column moves the source by 4
  EXPECT_EQ(quarter.At(0, 0) & 0xFF,
            (4 + 5 + 6 + 7 + 12 + 13 + 14 + 15 + 20 + 21 + 22 + 23 + 28 + 29 + 30 + 31u) >> 4);
  EXPECT_EQ(quarter.At(1, 0), 0u);

  // The column fits in the low 12 bits and the row in the bits above, all below bit 24, so the
  // checks can mask off alpha and still read the sampled position.
  CBuffer screen = Make(1280, 720), out = Make(1280, 720, 0x12345678u);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x)
      screen.At(x, y) = static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 12;
  // Shrink to half: the centred 640 x 360 rectangle from (320, 180); the rest stays.
  const platform::Rect r = ScaleAndCentre(screen, out, 0.5f);
  EXPECT_EQ(r.left, 320);
  EXPECT_EQ(r.top, 180);
  EXPECT_EQ(r.right, 960);
  EXPECT_EQ(r.bottom, 540);
  EXPECT_EQ(out.At(319, 300), 0x12345678u);
  EXPECT_EQ(out.At(320, 180) & 0xFFFFFF, 0u);
  EXPECT_EQ(out.At(321, 181) & 0xFFFFFF, 2u | 2u << 12);
  // Zoom in by 2: the centred quarter of the source fills everything.
  const platform::Rect all = ScaleAndCentre(screen, out, 2.0f);
  EXPECT_EQ(all.right, 1280);
  EXPECT_EQ(out.At(0, 0) & 0xFFFFFF, 320u | 180u << 12);
  EXPECT_EQ(out.At(3, 3) & 0xFFFFFF, 322u | 182u << 12);  // 3 * 640 / 1280 + 0.5 = 2
}

// ---- large blits shared with helper threads write what one thread writes ----------------------
TEST(BlitShared, HelperThreadsWriteTheSameBytes) {
  // 400 x 300 is over the size that is shared out; odd and even widths take both forms.
  constexpr int kW = 400, kH = 300;
  RowWorkers workers(4);
  std::mt19937 rng(9);
  CBuffer src = Make(kW, kH), base = Make(kW, kH);
  Randomise(src, rng);
  Randomise(base, rng);
  CBuffer start = Make(kW, kH);
  Randomise(start, rng);
  // Runs a blit on a fresh copy of start and returns the whole picture. The workers are attached
  // after that copy, so only the blit under test can use them.
  auto run = [&](const std::function<void(CBuffer&)>& blit, bool shared) {
    CBuffer dst = Make(kW, kH);
    BlitCopy(start, dst, 0, 0, kW, kH, 0, 0);
    if (shared) dst.set_workers(&workers);
    blit(dst);
    return std::vector<uint32_t>(dst.Row32(0), dst.Row32(0) + kW * kH);
  };
  std::vector<std::pair<std::string, std::function<void(CBuffer&)>>> blits;
  for (const Member& m : Members()) {
    // At x = -3 three columns are cut: width 400 draws 397 in the plain form, and 399 draws 396 in
    // the vector form.
    for (int w : {kW, kW - 1}) {
      // m and w are captured by value because the lambdas run after these loops have ended; a
      // reference would dangle.
      blits.emplace_back(std::string(m.name) + " " + std::to_string(w),
                         [&, m, w](CBuffer& d) { m.run(src, base, d, -3, 2, w, kH, 0, 0); });
    }
  }
  blits.emplace_back("copy rows", [&](CBuffer& d) { BlitCopy(src, d, 0, 0, kW, kH, 0, 0); });
  blits.emplace_back("copy part", [&](CBuffer& d) { BlitCopy(src, d, 5, 7, kW - 9, kH - 9, 2, 1); });
  blits.emplace_back("fill", [&](CBuffer& d) { BlitFill(d, 0, 0, kW, kH, 0x123456u); });
  blits.emplace_back("fill part", [&](CBuffer& d) { BlitFill(d, 3, 3, kW - 7, kH - 5, 0x654321u); });
  blits.emplace_back("scaled", [&](CBuffer& d) { BlitScaled(src, d, 0, 0, kW, kH, 50, 40, 150, 110, true); });
  blits.emplace_back("half", [&](CBuffer& d) { BlitHalf(src, d, 0, 0, kW, kH, 0, 0); });
  // Within one buffer rows depend on each other: the overlapping copy stays on one thread.
  blits.emplace_back("copy within", [&](CBuffer& d) { BlitCopy(d, d, 0, 9, kW, kH - 9, 0, 0); });
  // Row y reads row y - 5, which from y = 10 on was itself a target of this blit. Rows finished in
  // another order would give other bytes.
  blits.emplace_back("alpha within", [&](CBuffer& d) { BlitAlpha(d, d, 1, 5, kW - 1, kH - 5, 0, 0); });
  for (const auto& [name, blit] : blits) EXPECT_EQ(run(blit, true), run(blit, false)) << name;
}

}  // namespace
}  // namespace nem
