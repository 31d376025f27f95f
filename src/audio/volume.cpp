/*
 * Converts hundredths of a decibel to a fixed-point factor with both ends pinned: -2000 gives
 * 3277.
 */
#include "audio/volume.h"

#include <cmath>

namespace nem::audio {

int32_t VolumeGain(int volume) {
  if (volume <= kVolumeSilent) return 0;
  if (volume >= 0) return kUnityGain;
  return static_cast<int32_t>(std::lround(std::pow(10.0, volume / 2000.0) * kUnityGain));
}

}  // namespace nem::audio
