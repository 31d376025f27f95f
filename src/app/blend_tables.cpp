#include <algorithm>
#include <cstring>

#include "app/nem_base.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nem {

// The blend table is 16 MiB and filled on the start-up path, so each 256-byte row is one
// saturating add of a constant to a row of the multiply table.
void BlendTables::Fill() {
  for (int a = 0; a < 256; ++a) {
    for (int v = 0; v < 256; ++v) multiply[a][v] = static_cast<uint8_t>(v * (a + 1) / 256);
  }
  for (int a = 0; a < 256; ++a) {
    const uint8_t* dst_weight = multiply[255 - a];
    for (int s = 0; s < 256; ++s) {
      const uint8_t base = multiply[a][s];
      uint8_t* row = blend[a][s];
#if defined(__SSE2__)
      const __m128i b = _mm_set1_epi8(static_cast<char>(base));
      for (int d = 0; d < 256; d += 16) {
        __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst_weight + d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + d), _mm_adds_epu8(m, b));
      }
#else
      for (int d = 0; d < 256; ++d) row[d] = static_cast<uint8_t>(std::min(255, base + dst_weight[d]));
#endif
    }
  }
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) product[i][j] = static_cast<uint8_t>(i * j / 255);
  }
}

}  // namespace nem
