// Row kernels behind the blit family: one set per instruction set, all giving the same bytes.
// Each kernel works on `n` pixels of one row; `d` is the destination, `s` the source, `b` the
// base picture. "Plain" kernels give the per-pixel arithmetic, "vector" kernels the two-pixel
// arithmetic (16-bit lanes, weights halved, saturated).
#pragma once

#include <cstdint>

namespace nem::blit_rows {

using Row2 = void (*)(uint32_t* d, const uint32_t* s, int n);
using Row2K = void (*)(uint32_t* d, const uint32_t* s, int n, int k);
using Row3 = void (*)(uint32_t* d, const uint32_t* s, const uint32_t* b, int n);
using RowColour = void (*)(uint32_t* d, const uint32_t* s, int n, uint32_t bgr);
using RowFill = void (*)(uint32_t* d, int n, uint32_t pixel);

struct RowKernels {
  const char* name;
  Row2 copy;          // d = s
  Row2 merge_colour;  // d gets the colour bytes of s, keeps its alpha
  Row2 alpha_colour;  // the plain alpha blend of the colour bytes; d keeps its alpha
  Row2 alpha_plain, alpha_vector;
  Row2K opacity_plain, opacity_vector;              // k in 0 ... 255
  Row2K alpha_opacity_plain, alpha_opacity_vector;  // k in 0 ... 254
  Row2 add_plain, add_vector;
  Row2 subtract_plain, subtract_vector;
  Row3 over_base_plain, over_base_vector;
  Row3 add_over_base_plain, add_over_base_vector;
  Row3 subtract_over_base_plain, subtract_over_base_vector;
  RowColour silhouette;  // bgr = 0x00RRGGBB as the bytes of a pixel
  RowFill fill;
};

// One pixel at a time: the reference the vector sets reproduce.
const RowKernels& ScalarKernels();
const RowKernels& Sse2Kernels();
// Null when the processor lacks the instructions.
const RowKernels* Avx2Kernels();
const RowKernels* Avx512Kernels();
// The fastest set this processor runs.
const RowKernels& BestKernels();

}  // namespace nem::blit_rows
