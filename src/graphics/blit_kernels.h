// The row kernels written once over a small vector wrapper `V` (see blit_rows*.cpp). Included by
// each instruction-set unit after it has defined its wrapper; everything here has internal
// linkage so the copies compiled for different instruction sets never mix.
//
// A wrapper provides: type R, kN (pixels per register; 0 for none), Load, Store, Set1, And, Or,
// AndNot (~a & b), Add8, Add16, Sub16, Mullo16, AddsU8, SubsU8 and the shifts
// Srli16/Slli16/Srli32/Slli32<N>; optionally AlphaLanes (each pixel's alpha byte zero-extended
// into both of its 16-bit halves).
#pragma once

#include <cstdint>

#include "graphics/blit_rows.h"

namespace nem::blit_rows {
namespace {

// ---- one pixel ------------------------------------------------------------------------------
inline int Byte(uint32_t p, int i) {
  // Byte 0 is blue, 1 green, 2 red and 3 alpha, so callers that handle colour alone stop at index
  // 2.
  return static_cast<int>((p >> (8 * i)) & 0xFF);
}
// c + ((s - c) * a >> 8) kept as its low byte (it never leaves 0 ... 255).
inline uint32_t Mix8(int c, int s, int a) {
  // The right shift rounds down, also for negative differences. 0 over 255 at a = 255 gives -65025
  // >> 8 = -255 and lands exactly on 0, while 255 over 0 stops at 254. A weight of 0 returns c.
  return static_cast<uint32_t>((c + (((s - c) * a) >> 8)) & 0xFF);
}
// c + ((s - c) * w >> 7) saturated to 0 ... 255.
inline uint32_t Mix7(int c, int s, int w) {
  // With w at most 127 the clamp never acts. 0 over 255 at w = 127 gives -32385 >> 7 = -254, which
  // leaves 1.
  const int v = c + (((s - c) * w) >> 7);
  return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}
inline uint32_t SatAdd(int a, int b) {
  // 200 + 100 stops at 255 instead of wrapping to 44, which would also spill a carry into the next
  // byte once shifted into place.
  return static_cast<uint32_t>(a + b > 255 ? 255 : a + b);
}
inline uint32_t SatSub(int a, int b) {
  return static_cast<uint32_t>(a - b < 0 ? 0 : a - b);
}

// The top byte of the result is 0, so each caller can OR in the alpha it wants without masking
// first.
inline uint32_t Colour8(uint32_t c, uint32_t s, int a) {
  return Mix8(Byte(c, 0), Byte(s, 0), a) | Mix8(Byte(c, 1), Byte(s, 1), a) << 8 |
         Mix8(Byte(c, 2), Byte(s, 2), a) << 16;
}
// Alpha is blended like a colour byte: source alpha 255 over destination alpha 0 with w = 127
// leaves alpha 253.
inline uint32_t All7(uint32_t c, uint32_t s, int w) {
  return Mix7(Byte(c, 0), Byte(s, 0), w) | Mix7(Byte(c, 1), Byte(s, 1), w) << 8 |
         Mix7(Byte(c, 2), Byte(s, 2), w) << 16 | Mix7(Byte(c, 3), Byte(s, 3), w) << 24;
}
inline uint32_t AddBytes(uint32_t c, uint32_t s, int count) {
  // With count 3 the alpha byte of c is carried over unchanged. With count 4 the result starts at
  // 0 because the loop fills that byte as well.
  uint32_t r = c & (count == 3 ? 0xFF000000u : 0u);
  for (int i = 0; i < count; ++i) r |= SatAdd(Byte(c, i), Byte(s, i)) << (8 * i);
  return r;
}
inline uint32_t SubBytes(uint32_t c, uint32_t s, int count) {
  // As in AddBytes, count 3 protects the alpha byte of c; the order matters here, as s is taken
  // from c and stops at 0.
  uint32_t r = c & (count == 3 ? 0xFF000000u : 0u);
  for (int i = 0; i < count; ++i) r |= SatSub(Byte(c, i), Byte(s, i)) << (8 * i);
  return r;
}

inline uint32_t AlphaPlainPx(uint32_t d, uint32_t s) {
  return Colour8(d, s, s >> 24) | (s & 0xFF000000u);
}
inline uint32_t AlphaVectorPx(uint32_t d, uint32_t s) {
  // Shifting by 25 takes the alpha and halves it in one step, so the weight is 0 ... 127 and alpha
  // 1 counts as 0.
  return All7(d, s, s >> 25);
}
inline uint32_t OpacityPlainPx(uint32_t d, uint32_t s, int k) {
  return Colour8(d, s, k) | (d & 0xFF000000u);
}
inline uint32_t OpacityVectorPx(uint32_t d, uint32_t s, int k) {
  // k = 0 and k = 1 both give weight 0 and leave the pixel as it was.
  return All7(d, s, k >> 1);
}
inline uint32_t AlphaOpacityPlainPx(uint32_t d, uint32_t s, int k) {
  // The product is formed before the shift: alpha 255 with k = 128 gives 32640 >> 8 = 127. This
  // reduced value is both the blend weight and the new destination alpha.
  const int a = static_cast<int>(s >> 24) * k >> 8;
  return Colour8(d, s, a) | static_cast<uint32_t>(a) << 24;
}
inline uint32_t AlphaOpacityVectorPx(uint32_t d, uint32_t s, int k) {
  // Shifting by 8 and then by 1 equals one shift by 9, which is how ScaledAlpha<9> gets the same
  // weight: 32640 gives 63 either way.
  return All7(d, s, (static_cast<int>(s >> 24) * k >> 8) >> 1);
}
inline uint32_t OverBasePlainPx(uint32_t b, uint32_t s) {
  // The base takes the place of the destination in the blend; the destination itself only comes in
  // afterwards, in the OverBasePlain row.
  return Colour8(b, s, s >> 24) | (s & 0xFF000000u);
}
inline uint32_t OverBaseVectorPx(uint32_t b, uint32_t s) {
  return All7(b, s, s >> 25);
}
inline uint32_t SilhouettePx(uint32_t d, uint32_t s, uint32_t bgr) {
  // Only the alpha of s is used. Its colour bytes have no influence, and neither has the top byte
  // of bgr.
  return Colour8(d, bgr, s >> 24) | (d & 0xFF000000u);
}

// ---- rows -----------------------------------------------------------------------------------
template <class V>
struct Kernels {
  using R = typename V::R;
  // At 0 the `if constexpr` blocks below are discarded, so a wrapper with no Load or Store still
  // compiles and whole rows go through the single-pixel functions. Otherwise those functions
  // finish the n % kN pixels left over and must give the same bytes as the registers.
  static constexpr int kN = V::kN;

  // Bytes c + ((s - c) * w >> 8) as their low byte; w holds one 16-bit weight per channel.
  // Only bits 8 ... 15 of each product matter, and the final byte add may wrap: the exact
  // result lies within 0 ... 255.
  static R Lerp8(R d, R s, R w) {
    const R m = V::Set1(0x00FF00FFu);
    // Even bytes (blue, red) sit alone in 16-bit lanes, so a negative difference borrows from no
    // neighbour. For d = 200, s = 100, w = 128 the product -12800 is 0xCE00; its high byte 206
    // added to 200 wraps to 150, the exact result.
    const R me = V::Mullo16(V::Sub16(V::And(s, m), V::And(d, m)), w);
    const R mo = V::Mullo16(V::Sub16(V::template Srli16<8>(s), V::template Srli16<8>(d)), w);
    // The even results are shifted down into their byte. The odd ones (green, alpha) already stand
    // in the high byte of their lane and only need the low byte cleared.
    return V::Add8(d, V::Or(V::template Srli16<8>(me), V::AndNot(m, mo)));
  }
  // Bytes c + ((s - c) * w >> 7) with w <= 127: the products fit 16 bits and the result stays
  // within the two inputs, so saturation never acts and a wrapping byte add is exact.
  static R Lerp7(R d, R s, R w) {
    const R m = V::Set1(0x00FF00FFu);
    // For d = 200, s = 100, w = 64 the product is -6400, or 0xE700. Shifted by 7 its low byte is
    // 206, and 200 + 206 wraps to 150. The mask drops the ninth bit that the shift leaves behind.
    const R me = V::Mullo16(V::Sub16(V::And(s, m), V::And(d, m)), w);
    const R mo = V::Mullo16(V::Sub16(V::template Srli16<8>(s), V::template Srli16<8>(d)), w);
    // Low byte of me >> 7; for the odd bytes (mo >> 7) << 8 is (mo << 1) with the low byte cleared.
    const R te = V::And(V::template Srli16<7>(me), m);
    // Doubling moves bits 7 ... 14 of the product into the high byte; the top bit lost on the way
    // is only the sign.
    const R to = V::AndNot(m, V::Add16(mo, mo));
    return V::Add8(d, V::Or(te, to));
  }
  // A value in the low 16 bits of each pixel copied into both of its 16-bit halves.
  static R Splat(R x) { return V::Or(x, V::template Slli32<16>(x)); }
  // The source alpha a in both 16-bit halves of each pixel, and a >> 1.
  static R Alpha16(R s) {
    // A wrapper with a byte shuffle fills both halves in one instruction; the others shift the
    // alpha down and copy it. The weights are the same either way.
    if constexpr (requires { V::AlphaLanes(s); }) {
      return V::AlphaLanes(s);
    } else {
      return Splat(V::template Srli32<24>(s));
    }
  }
  static R HalfAlpha16(R s) {
    if constexpr (requires { V::AlphaLanes(s); }) {
      // The lanes hold the alpha zero-extended, so a 16-bit shift halves both copies without bits
      // crossing between them.
      return V::template Srli16<1>(V::AlphaLanes(s));
    } else {
      return Splat(V::template Srli32<25>(s));
    }
  }
  // Lerp8 blends the alpha byte along with the colours, so the plain kernels use this to replace
  // it with the alpha they want.
  static R KeepAlpha(R colour_from, R alpha_from) {
    return V::Or(V::And(colour_from, V::Set1(0x00FFFFFFu)), V::And(alpha_from, V::Set1(0xFF000000u)));
  }
  // The alpha x opacity weight (a * k) >> shift per pixel, splatted.
  template <int kShift>
  static R ScaledAlpha(R s, R kk) {
    // The upper half of each pixel is 0 after the 32-bit shift and stays 0 through the product, as
    // Splat needs. The product reaches 255 * 254 = 64770, which fits 16 bits only as unsigned, so
    // the shift has to be logical.
    return Splat(V::template Srli16<kShift>(V::Mullo16(V::template Srli32<24>(s), kk)));
  }

  // Blocks of four registers first, then single registers, then single pixels: with kN = 4, 23
  // pixels go as 16 + 4 + 3. An n of 0 or less does nothing.
  static void Copy(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    if constexpr (kN > 0) {
      for (; i + 4 * kN <= n; i += 4 * kN) {
        const R a = V::Load(s + i), b = V::Load(s + i + kN), c = V::Load(s + i + 2 * kN),
                e = V::Load(s + i + 3 * kN);
        V::Store(d + i, a);
        V::Store(d + i + kN, b);
        V::Store(d + i + 2 * kN, c);
        V::Store(d + i + 3 * kN, e);
      }
      for (; i + kN <= n; i += kN) V::Store(d + i, V::Load(s + i));
    }
    for (; i < n; ++i) d[i] = s[i];
  }
  // The top byte of the source is ignored, so its rows need not hold a meaningful alpha.
  static void MergeColour(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    if constexpr (kN > 0) {
      for (; i + kN <= n; i += kN) V::Store(d + i, KeepAlpha(V::Load(s + i), V::Load(d + i)));
    }
    for (; i < n; ++i) d[i] = (s[i] & 0x00FFFFFFu) | (d[i] & 0xFF000000u);
  }
  // Same blend as AlphaPlain; the one difference is that KeepAlpha takes the alpha from the
  // destination instead of the source.
  static void AlphaColour(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    if constexpr (kN > 0) {
#pragma GCC unroll 2
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), dv = V::Load(d + i);
        V::Store(d + i, KeepAlpha(Lerp8(dv, sv, Alpha16(sv)), dv));
      }
    }
    for (; i < n; ++i) d[i] = Colour8(d[i], s[i], static_cast<int>(s[i] >> 24)) | (d[i] & 0xFF000000u);
  }
  static void AlphaPlain(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    if constexpr (kN > 0) {
#pragma GCC unroll 2
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), dv = V::Load(d + i);
        // The source alpha is stored as it is, not blended: at alpha 128 the destination alpha
        // becomes 128, whatever it was.
        V::Store(d + i, KeepAlpha(Lerp8(dv, sv, Alpha16(sv)), sv));
      }
    }
    for (; i < n; ++i) d[i] = AlphaPlainPx(d[i], s[i]);
  }
  // There is no KeepAlpha here because the vector form blends the alpha byte too, as All7 does for
  // the remaining pixels.
  static void AlphaVector(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    if constexpr (kN > 0) {
#pragma GCC unroll 2
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), dv = V::Load(d + i);
        V::Store(d + i, Lerp7(dv, sv, HalfAlpha16(sv)));
      }
    }
    for (; i < n; ++i) d[i] = AlphaVectorPx(d[i], s[i]);
  }
  static void OpacityPlain(uint32_t* d, const uint32_t* s, int n, int k) {
    int i = 0;
    if constexpr (kN > 0) {
      // Multiplying by 0x10001 puts k into both 16-bit halves: 128 becomes 0x00800080. k must lie
      // in 0 ... 255, since a larger or negative one would spoil the lanes.
      const R w = V::Set1(static_cast<uint32_t>(k) * 0x10001u);
#pragma GCC unroll 2
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), dv = V::Load(d + i);
        V::Store(d + i, KeepAlpha(Lerp8(dv, sv, w), dv));
      }
    }
    for (; i < n; ++i) d[i] = OpacityPlainPx(d[i], s[i], k);
  }
  static void OpacityVector(uint32_t* d, const uint32_t* s, int n, int k) {
    int i = 0;
    if constexpr (kN > 0) {
      // k is halved before it is spread, so Lerp7 gets at most 127 and its products stay within 16
      // bits.
      const R w = V::Set1(static_cast<uint32_t>(k >> 1) * 0x10001u);
      for (; i + kN <= n; i += kN) V::Store(d + i, Lerp7(V::Load(d + i), V::Load(s + i), w));
    }
    for (; i < n; ++i) d[i] = OpacityVectorPx(d[i], s[i], k);
  }
  static void AlphaOpacityPlain(uint32_t* d, const uint32_t* s, int n, int k) {
    int i = 0;
    if constexpr (kN > 0) {
      const R kk = V::Set1(static_cast<uint32_t>(k) * 0x10001u);
#pragma GCC unroll 2
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), dv = V::Load(d + i);
        const R a = ScaledAlpha<8>(sv, kk);
        // The weight stands in both halves of a. Shifting by 24 pushes the upper copy out and
        // leaves the lower one in the alpha byte, ready for KeepAlpha.
        V::Store(d + i, KeepAlpha(Lerp8(dv, sv, a), V::template Slli32<24>(a)));
      }
    }
    for (; i < n; ++i) d[i] = AlphaOpacityPlainPx(d[i], s[i], k);
  }
  static void AlphaOpacityVector(uint32_t* d, const uint32_t* s, int n, int k) {
    int i = 0;
    if constexpr (kN > 0) {
      const R kk = V::Set1(static_cast<uint32_t>(k) * 0x10001u);
#pragma GCC unroll 2
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), dv = V::Load(d + i);
        // The shift by 9 multiplies, scales and halves in one go, which keeps the weight within
        // the 127 that Lerp7 allows.
        V::Store(d + i, Lerp7(dv, sv, ScaledAlpha<9>(sv, kk)));
      }
    }
    for (; i < n; ++i) d[i] = AlphaOpacityVectorPx(d[i], s[i], k);
  }
  template <bool kAdd, bool kAlphaToo>
  static void AddSub(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    if constexpr (kN > 0) {
      // Clearing the source alpha makes the saturating step add or subtract 0 there, so the
      // destination alpha survives without a KeepAlpha.
      const R mask = V::Set1(kAlphaToo ? 0xFFFFFFFFu : 0x00FFFFFFu);
#pragma GCC unroll 2
      for (; i + kN <= n; i += kN) {
        const R sv = V::And(V::Load(s + i), mask), dv = V::Load(d + i);
        V::Store(d + i, kAdd ? V::AddsU8(dv, sv) : V::SubsU8(dv, sv));
      }
    }
    for (; i < n; ++i)
      d[i] = kAdd ? AddBytes(d[i], s[i], kAlphaToo ? 4 : 3) : SubBytes(d[i], s[i], kAlphaToo ? 4 : 3);
  }
  // kOp: 0 write the composite, 1 add it, 2 subtract it.
  template <int kOp>
  static void OverBasePlain(uint32_t* d, const uint32_t* s, const uint32_t* b, int n) {
    // The composite is rounded first and then combined with saturation. Base 100, source 200 and
    // alpha 128 give 150; on a destination of 120, adding gives 255 and subtracting gives 0.
    int i = 0;
    if constexpr (kN > 0) {
#pragma GCC unroll 2
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), bv = V::Load(b + i);
        R v = Lerp8(bv, sv, Alpha16(sv));
        if constexpr (kOp != 0) {
          const R dv = V::Load(d + i);
          v = V::And(v, V::Set1(0x00FFFFFFu));
          v = kOp == 1 ? V::AddsU8(dv, v) : V::SubsU8(dv, v);
        }
        V::Store(d + i, KeepAlpha(v, sv));
      }
    }
    for (; i < n; ++i) {
      const uint32_t v = OverBasePlainPx(b[i], s[i]);
      if constexpr (kOp == 0) d[i] = v;
      // AddBytes with count 3 returns the old destination alpha, so it has to be masked off before
      // the source alpha is put in.
      if constexpr (kOp == 1) d[i] = (AddBytes(d[i], v, 3) & 0x00FFFFFFu) | (s[i] & 0xFF000000u);
      if constexpr (kOp == 2) d[i] = (SubBytes(d[i], v, 3) & 0x00FFFFFFu) | (s[i] & 0xFF000000u);
    }
  }
  template <int kOp>
  static void OverBaseVector(uint32_t* d, const uint32_t* s, const uint32_t* b, int n) {
    // The composite's own blended alpha takes part in the add or subtract, so the destination
    // alpha saturates like a colour byte.
    int i = 0;
    if constexpr (kN > 0) {
#pragma GCC unroll 2
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), bv = V::Load(b + i);
        R v = Lerp7(bv, sv, HalfAlpha16(sv));
        if constexpr (kOp == 1) v = V::AddsU8(V::Load(d + i), v);
        if constexpr (kOp == 2) v = V::SubsU8(V::Load(d + i), v);
        V::Store(d + i, v);
      }
    }
    for (; i < n; ++i) {
      const uint32_t v = OverBaseVectorPx(b[i], s[i]);
      if constexpr (kOp == 0) d[i] = v;
      if constexpr (kOp == 1) d[i] = AddBytes(d[i], v, 4);
      if constexpr (kOp == 2) d[i] = SubBytes(d[i], v, 4);
    }
  }
  static void Silhouette(uint32_t* d, const uint32_t* s, int n, uint32_t bgr) {
    int i = 0;
    if constexpr (kN > 0) {
      const R k = V::Set1(bgr);
#pragma GCC unroll 2
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), dv = V::Load(d + i);
        // The one colour register stands where the source pixels would be, and the source supplies
        // nothing but the weight.
        V::Store(d + i, KeepAlpha(Lerp8(dv, k, Alpha16(sv)), dv));
      }
    }
    for (; i < n; ++i) d[i] = SilhouettePx(d[i], s[i], bgr);
  }
  // The whole pixel is written, top byte included, so the caller chooses the alpha through
  // `pixel`.
  static void Fill(uint32_t* d, int n, uint32_t pixel) {
    int i = 0;
    if constexpr (kN > 0) {
      const R p = V::Set1(pixel);
      for (; i + 4 * kN <= n; i += 4 * kN) {
        V::Store(d + i, p);
        V::Store(d + i + kN, p);
        V::Store(d + i + 2 * kN, p);
        V::Store(d + i + 3 * kN, p);
      }
      for (; i + kN <= n; i += kN) V::Store(d + i, p);
    }
    for (; i < n; ++i) d[i] = pixel;
  }

  // The list is positional and must follow the member order of RowKernels. Many entries share one
  // function type, so two swapped ones would still compile and draw the wrong blend.
  static constexpr RowKernels Make(const char* name) {
    return RowKernels{name,
                      Copy,
                      MergeColour,
                      AlphaColour,
                      AlphaPlain,
                      AlphaVector,
                      OpacityPlain,
                      OpacityVector,
                      AlphaOpacityPlain,
                      AlphaOpacityVector,
                      AddSub<true, false>,
                      AddSub<true, true>,
                      AddSub<false, false>,
                      AddSub<false, true>,
                      OverBasePlain<0>,
                      OverBaseVector<0>,
                      OverBasePlain<1>,
                      OverBaseVector<1>,
                      OverBasePlain<2>,
                      OverBaseVector<2>,
                      Silhouette,
                      Fill};
  }
};

}  // namespace
}  // namespace nem::blit_rows
