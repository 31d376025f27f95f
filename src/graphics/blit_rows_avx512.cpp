// The row kernels compiled for AVX-512 (sixteen pixels a step); used only when the processor has it.
// GCC 12's AVX-512 intrinsics start from deliberately undefined registers, which its own
// uninitialised-value warnings then report at every use.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include "graphics/blit_rows.h"

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")

#include "graphics/blit_kernels.h"

namespace nem::blit_rows {
namespace {

// Supplies the 512-bit operations for Kernels. In the set BestKernels puts together only the
// blends come from here; copy, fill, colour merge, add and subtract are replaced by narrower
// versions.
struct Avx512 {
  using R = __m512i;
  static constexpr int kN = 16;
  static R Load(const uint32_t* p) { return _mm512_loadu_si512(reinterpret_cast<const __m512i*>(p)); }
  static void Store(uint32_t* p, R v) { _mm512_storeu_si512(reinterpret_cast<__m512i*>(p), v); }
  static R Set1(uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
  static R And(R a, R b) { return _mm512_and_si512(a, b); }
  static R Or(R a, R b) { return _mm512_or_si512(a, b); }
  static R AndNot(R a, R b) { return _mm512_andnot_si512(a, b); }
  static R Add8(R a, R b) { return _mm512_add_epi8(a, b); }
  static R Add16(R a, R b) { return _mm512_add_epi16(a, b); }
  static R Sub16(R a, R b) { return _mm512_sub_epi16(a, b); }
  // Keeps the low 16 bits of each product, which are the same for signed and unsigned factors, so
  // negative differences need no special handling.
  static R Mullo16(R a, R b) { return _mm512_mullo_epi16(a, b); }
  static R AddsU8(R a, R b) { return _mm512_adds_epu8(a, b); }
  static R SubsU8(R a, R b) { return _mm512_subs_epu8(a, b); }
  static R AlphaLanes(R s) {
    // The byte shuffle stays inside each 128-bit lane, so one 16-byte pattern repeated four times
    // serves all sixteen pixels. Each alpha lands in the low byte of both halves of its pixel,
    // with zeros above.
    const R index =
        _mm512_broadcast_i32x4(_mm_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1));
    return _mm512_shuffle_epi8(s, index);
  }
  template <int N>
  static R Srli16(R a) {
    // Zeros are shifted in from the top, which the weights need: 64770 >> 8 must give 253, not a
    // negative number.
    return _mm512_srli_epi16(a, N);
  }
  template <int N>
  static R Slli16(R a) {
    return _mm512_slli_epi16(a, N);
  }
  template <int N>
  static R Srai16(R a) {
    return _mm512_srai_epi16(a, N);
  }
  template <int N>
  static R Srli32(R a) {
    return _mm512_srli_epi32(a, N);
  }
  template <int N>
  static R Slli32(R a) {
    return _mm512_slli_epi32(a, N);
  }
};

constexpr RowKernels kAvx512 = Kernels<Avx512>::Make("avx512");

}  // namespace

const RowKernels* Avx512Kernels() {
  // Both features are tested because the byte and 16-bit lane operations belong to avx512bw, while
  // avx512f covers the loads, stores and 32-bit shifts.
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? &kAvx512 : nullptr;
}

}  // namespace nem::blit_rows

#pragma GCC pop_options
