// The row kernels written once over a small vector wrapper `V` (see blit_rows*.cpp). Included by
// each instruction-set unit after it has defined its wrapper; everything here has internal
// linkage so the copies compiled for different instruction sets never mix.
//
// A wrapper provides: type R, kN (pixels per register; 0 for none), Load, Store, Set1, And, Or,
// Add16, Sub16, Mullo16, AddsU8, SubsU8 and the shifts Srli16/Slli16/Srai16/Srli32/Slli32<N>.
#pragma once

#include <cstdint>

#include "graphics/blit_rows.h"

namespace nem::blit_rows {
namespace {

// ---- one pixel ------------------------------------------------------------------------------
inline int Byte(uint32_t p, int i) {
  return static_cast<int>((p >> (8 * i)) & 0xFF);
}
// c + ((s - c) * a >> 8) kept as its low byte (it never leaves 0 ... 255).
inline uint32_t Mix8(int c, int s, int a) {
  return static_cast<uint32_t>((c + (((s - c) * a) >> 8)) & 0xFF);
}
// c + ((s - c) * w >> 7) saturated to 0 ... 255.
inline uint32_t Mix7(int c, int s, int w) {
  const int v = c + (((s - c) * w) >> 7);
  return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}
inline uint32_t SatAdd(int a, int b) {
  return static_cast<uint32_t>(a + b > 255 ? 255 : a + b);
}
inline uint32_t SatSub(int a, int b) {
  return static_cast<uint32_t>(a - b < 0 ? 0 : a - b);
}

inline uint32_t Colour8(uint32_t c, uint32_t s, int a) {
  return Mix8(Byte(c, 0), Byte(s, 0), a) | Mix8(Byte(c, 1), Byte(s, 1), a) << 8 |
         Mix8(Byte(c, 2), Byte(s, 2), a) << 16;
}
inline uint32_t All7(uint32_t c, uint32_t s, int w) {
  return Mix7(Byte(c, 0), Byte(s, 0), w) | Mix7(Byte(c, 1), Byte(s, 1), w) << 8 |
         Mix7(Byte(c, 2), Byte(s, 2), w) << 16 | Mix7(Byte(c, 3), Byte(s, 3), w) << 24;
}
inline uint32_t AddBytes(uint32_t c, uint32_t s, int count) {
  uint32_t r = c & (count == 3 ? 0xFF000000u : 0u);
  for (int i = 0; i < count; ++i) r |= SatAdd(Byte(c, i), Byte(s, i)) << (8 * i);
  return r;
}
inline uint32_t SubBytes(uint32_t c, uint32_t s, int count) {
  uint32_t r = c & (count == 3 ? 0xFF000000u : 0u);
  for (int i = 0; i < count; ++i) r |= SatSub(Byte(c, i), Byte(s, i)) << (8 * i);
  return r;
}

inline uint32_t AlphaPlainPx(uint32_t d, uint32_t s) {
  return Colour8(d, s, s >> 24) | (s & 0xFF000000u);
}
inline uint32_t AlphaVectorPx(uint32_t d, uint32_t s) {
  return All7(d, s, s >> 25);
}
inline uint32_t OpacityPlainPx(uint32_t d, uint32_t s, int k) {
  return Colour8(d, s, k) | (d & 0xFF000000u);
}
inline uint32_t OpacityVectorPx(uint32_t d, uint32_t s, int k) {
  return All7(d, s, k >> 1);
}
inline uint32_t AlphaOpacityPlainPx(uint32_t d, uint32_t s, int k) {
  const int a = static_cast<int>(s >> 24) * k >> 8;
  return Colour8(d, s, a) | static_cast<uint32_t>(a) << 24;
}
inline uint32_t AlphaOpacityVectorPx(uint32_t d, uint32_t s, int k) {
  return All7(d, s, (static_cast<int>(s >> 24) * k >> 8) >> 1);
}
inline uint32_t OverBasePlainPx(uint32_t b, uint32_t s) {
  return Colour8(b, s, s >> 24) | (s & 0xFF000000u);
}
inline uint32_t OverBaseVectorPx(uint32_t b, uint32_t s) {
  return All7(b, s, s >> 25);
}
inline uint32_t SilhouettePx(uint32_t d, uint32_t s, uint32_t bgr) {
  return Colour8(d, bgr, s >> 24) | (d & 0xFF000000u);
}

// ---- rows -----------------------------------------------------------------------------------
template <class V>
struct Kernels {
  using R = typename V::R;
  static constexpr int kN = V::kN;

  // Bytes c + ((s - c) * w >> 8) as their low byte; w holds one 16-bit weight per channel.
  static R Lerp8(R d, R s, R w) {
    const R m = V::Set1(0x00FF00FFu);
    const R de = V::And(d, m), dodd = V::template Srli16<8>(d);
    const R se = V::And(s, m), sodd = V::template Srli16<8>(s);
    const R re = V::Add16(de, V::template Srli16<8>(V::Mullo16(V::Sub16(se, de), w)));
    const R ro = V::Add16(dodd, V::template Srli16<8>(V::Mullo16(V::Sub16(sodd, dodd), w)));
    return V::Or(V::And(re, m), V::template Slli16<8>(ro));
  }
  // Bytes c + ((s - c) * w >> 7) with w <= 127: the result stays within the two inputs.
  static R Lerp7(R d, R s, R w) {
    const R m = V::Set1(0x00FF00FFu);
    const R de = V::And(d, m), dodd = V::template Srli16<8>(d);
    const R se = V::And(s, m), sodd = V::template Srli16<8>(s);
    const R re = V::Add16(de, V::template Srai16<7>(V::Mullo16(V::Sub16(se, de), w)));
    const R ro = V::Add16(dodd, V::template Srai16<7>(V::Mullo16(V::Sub16(sodd, dodd), w)));
    return V::Or(re, V::template Slli16<8>(ro));
  }
  // A value in the low 16 bits of each pixel copied into both of its 16-bit halves.
  static R Splat(R x) { return V::Or(x, V::template Slli32<16>(x)); }
  static R KeepAlpha(R colour_from, R alpha_from) {
    return V::Or(V::And(colour_from, V::Set1(0x00FFFFFFu)), V::And(alpha_from, V::Set1(0xFF000000u)));
  }
  // The alpha x opacity weight (a * k) >> shift per pixel, splatted.
  template <int kShift>
  static R ScaledAlpha(R s, R kk) {
    return Splat(V::template Srli16<kShift>(V::Mullo16(V::template Srli32<24>(s), kk)));
  }

  static void AlphaPlain(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    if constexpr (kN > 0) {
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), dv = V::Load(d + i);
        V::Store(d + i, KeepAlpha(Lerp8(dv, sv, Splat(V::template Srli32<24>(sv))), sv));
      }
    }
    for (; i < n; ++i) d[i] = AlphaPlainPx(d[i], s[i]);
  }
  static void AlphaVector(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    if constexpr (kN > 0) {
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), dv = V::Load(d + i);
        V::Store(d + i, Lerp7(dv, sv, Splat(V::template Srli32<25>(sv))));
      }
    }
    for (; i < n; ++i) d[i] = AlphaVectorPx(d[i], s[i]);
  }
  static void OpacityPlain(uint32_t* d, const uint32_t* s, int n, int k) {
    int i = 0;
    if constexpr (kN > 0) {
      const R w = V::Set1(static_cast<uint32_t>(k) * 0x10001u);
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
      const R w = V::Set1(static_cast<uint32_t>(k >> 1) * 0x10001u);
      for (; i + kN <= n; i += kN) V::Store(d + i, Lerp7(V::Load(d + i), V::Load(s + i), w));
    }
    for (; i < n; ++i) d[i] = OpacityVectorPx(d[i], s[i], k);
  }
  static void AlphaOpacityPlain(uint32_t* d, const uint32_t* s, int n, int k) {
    int i = 0;
    if constexpr (kN > 0) {
      const R kk = V::Set1(static_cast<uint32_t>(k) * 0x10001u);
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), dv = V::Load(d + i);
        const R a = ScaledAlpha<8>(sv, kk);
        V::Store(d + i, KeepAlpha(Lerp8(dv, sv, a), V::template Slli32<24>(a)));
      }
    }
    for (; i < n; ++i) d[i] = AlphaOpacityPlainPx(d[i], s[i], k);
  }
  static void AlphaOpacityVector(uint32_t* d, const uint32_t* s, int n, int k) {
    int i = 0;
    if constexpr (kN > 0) {
      const R kk = V::Set1(static_cast<uint32_t>(k) * 0x10001u);
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), dv = V::Load(d + i);
        V::Store(d + i, Lerp7(dv, sv, ScaledAlpha<9>(sv, kk)));
      }
    }
    for (; i < n; ++i) d[i] = AlphaOpacityVectorPx(d[i], s[i], k);
  }
  template <bool kAdd, bool kAlphaToo>
  static void AddSub(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    if constexpr (kN > 0) {
      const R mask = V::Set1(kAlphaToo ? 0xFFFFFFFFu : 0x00FFFFFFu);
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
    int i = 0;
    if constexpr (kN > 0) {
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), bv = V::Load(b + i);
        R v = Lerp8(bv, sv, Splat(V::template Srli32<24>(sv)));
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
      if constexpr (kOp == 1) d[i] = (AddBytes(d[i], v, 3) & 0x00FFFFFFu) | (s[i] & 0xFF000000u);
      if constexpr (kOp == 2) d[i] = (SubBytes(d[i], v, 3) & 0x00FFFFFFu) | (s[i] & 0xFF000000u);
    }
  }
  template <int kOp>
  static void OverBaseVector(uint32_t* d, const uint32_t* s, const uint32_t* b, int n) {
    int i = 0;
    if constexpr (kN > 0) {
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), bv = V::Load(b + i);
        R v = Lerp7(bv, sv, Splat(V::template Srli32<25>(sv)));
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
      for (; i + kN <= n; i += kN) {
        const R sv = V::Load(s + i), dv = V::Load(d + i);
        V::Store(d + i, KeepAlpha(Lerp8(dv, k, Splat(V::template Srli32<24>(sv))), dv));
      }
    }
    for (; i < n; ++i) d[i] = SilhouettePx(d[i], s[i], bgr);
  }
  static void Fill(uint32_t* d, int n, uint32_t pixel) {
    int i = 0;
    if constexpr (kN > 0) {
      const R p = V::Set1(pixel);
      for (; i + kN <= n; i += kN) V::Store(d + i, p);
    }
    for (; i < n; ++i) d[i] = pixel;
  }

  static constexpr RowKernels Make(const char* name) {
    return RowKernels{name,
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
