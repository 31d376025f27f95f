// The row kernels compiled for AVX2 (eight pixels a step); used only when the processor has it.
#include <immintrin.h>

#include "graphics/blit_rows.h"

#pragma GCC push_options
#pragma GCC target("avx2")

#include "graphics/blit_kernels.h"

namespace nem::blit_rows {
namespace {

// Supplies the 256-bit operations Kernels is written in. Rows shorter than eight pixels never
// reach them and run through the single-pixel tail.
struct Avx2 {
  using R = __m256i;
  static constexpr int kN = 8;
  // Unaligned access is needed because a clipped rectangle can start at any pixel of a row.
  static R Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint32_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static R Set1(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static R And(R a, R b) { return _mm256_and_si256(a, b); }
  static R Or(R a, R b) { return _mm256_or_si256(a, b); }
  // The first operand is the one inverted; Kernels relies on this order when it clears low bytes
  // with AndNot(m, x).
  static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }
  static R Add8(R a, R b) { return _mm256_add_epi8(a, b); }
  static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
  static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
  static R Mullo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
  static R AddsU8(R a, R b) { return _mm256_adds_epu8(a, b); }
  static R SubsU8(R a, R b) { return _mm256_subs_epu8(a, b); }
  static R AlphaLanes(R s) {
    // The shuffle works inside each 128-bit half, so the same indices 3 ... 15 appear twice. An
    // index of -1 writes 0: a pixel with alpha 0x80 becomes 0x00800080.
    const R index = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1,
                                     7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    return _mm256_shuffle_epi8(s, index);
  }
  template <int N>
  static R Srli16(R a) {
    return _mm256_srli_epi16(a, N);
  }
  template <int N>
  static R Slli16(R a) {
    return _mm256_slli_epi16(a, N);
  }
  template <int N>
  static R Srai16(R a) {
    return _mm256_srai_epi16(a, N);
  }
  template <int N>
  static R Srli32(R a) {
    return _mm256_srli_epi32(a, N);
  }
  template <int N>
  static R Slli32(R a) {
    return _mm256_slli_epi32(a, N);
  }
};

constexpr RowKernels kAvx2 = Kernels<Avx2>::Make("avx2");

}  // namespace

// The pointer refers to a constant table, so it stays valid for the whole run. On null,
// BestKernels falls back to the SSE2 set.
const RowKernels* Avx2Kernels() {
  return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
}

}  // namespace nem::blit_rows

#pragma GCC pop_options
