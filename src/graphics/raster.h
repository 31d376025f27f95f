// The raster wave drawings: the scene screen drawn into the back screen shifted row by row
// (horizontal wave), cut into bands of changing height (band wobble) or widened and jumping
// sideways (jitter).
#pragma once

#include <array>
#include <cstdint>

namespace nem {

class CBuffer;

// S[k] = round(32 + 32 sin(2 pi k / 64)) for k = 0 ... 64.
const std::array<int32_t, 65>& WaveTable();

// Rows shifted by the wave of `amplitude` starting at `phase` (0 ... 63); vacated pixels black.
void DrawHorizontalWave(const CBuffer& src, CBuffer& dst, int32_t amplitude, int32_t phase);
// 60 bands of source rows, each drawn taller or shorter by the wave at `band_phase` (0 ... 32).
void DrawBandWobble(const CBuffer& src, CBuffer& dst, int32_t band_phase);
// The source 16 pixels narrower, from x = 16 for odd `counter` and 0 for even, stretched over
// the whole destination.
void DrawJitter(const CBuffer& src, CBuffer& dst, int32_t counter);

}  // namespace nem
