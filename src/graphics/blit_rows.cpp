// The scalar and SSE2 row kernels and the choice of the fastest set at run time.
#include "graphics/blit_rows.h"

#include <emmintrin.h>

#include "graphics/blit_kernels.h"

namespace nem::blit_rows {
namespace {

struct NoVector {
  using R = int;
  static constexpr int kN = 0;
};

struct Sse2 {
  using R = __m128i;
  static constexpr int kN = 4;
  static R Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint32_t* p, R v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static R Set1(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static R And(R a, R b) { return _mm_and_si128(a, b); }
  static R Or(R a, R b) { return _mm_or_si128(a, b); }
  static R AndNot(R a, R b) { return _mm_andnot_si128(a, b); }
  static R Add8(R a, R b) { return _mm_add_epi8(a, b); }
  static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
  static R Sub16(R a, R b) { return _mm_sub_epi16(a, b); }
  static R Mullo16(R a, R b) { return _mm_mullo_epi16(a, b); }
  static R AddsU8(R a, R b) { return _mm_adds_epu8(a, b); }
  static R SubsU8(R a, R b) { return _mm_subs_epu8(a, b); }
  template <int N>
  static R Srli16(R a) {
    return _mm_srli_epi16(a, N);
  }
  template <int N>
  static R Slli16(R a) {
    return _mm_slli_epi16(a, N);
  }
  template <int N>
  static R Srai16(R a) {
    return _mm_srai_epi16(a, N);
  }
  template <int N>
  static R Srli32(R a) {
    return _mm_srli_epi32(a, N);
  }
  template <int N>
  static R Slli32(R a) {
    return _mm_slli_epi32(a, N);
  }
};

constexpr RowKernels kScalar = Kernels<NoVector>::Make("scalar");
constexpr RowKernels kSse2 = Kernels<Sse2>::Make("sse2");

}  // namespace

const RowKernels& ScalarKernels() {
  return kScalar;
}
const RowKernels& Sse2Kernels() {
  return kSse2;
}

const RowKernels& BestKernels() {
  // The blends do most work per byte and gain from the widest registers (AVX-512 measured
  // fastest on a full frame, then AVX2). The members that mostly move memory (saturating add
  // and subtract, colour merge, copy, fill) were fastest with 256- or 128-bit stores.
  static const RowKernels best = [] {
    const RowKernels* avx2 = Avx2Kernels();
    const RowKernels* wide = Avx512Kernels() != nullptr ? Avx512Kernels() : avx2;
    RowKernels k = wide != nullptr ? *wide : kSse2;
    const RowKernels& mover = avx2 != nullptr ? *avx2 : kSse2;
    k.add_plain = mover.add_plain;
    k.add_vector = mover.add_vector;
    k.subtract_plain = mover.subtract_plain;
    k.subtract_vector = mover.subtract_vector;
    k.merge_colour = mover.merge_colour;
    k.copy = kSse2.copy;
    k.fill = kSse2.fill;
    return k;
  }();
  return best;
}

}  // namespace nem::blit_rows
