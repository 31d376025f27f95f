// Attenuations (0 full .. 100 silent), device volumes in hundredths of a decibel, and the
// amplitude factors the mixer applies.
#pragma once

#include <algorithm>
#include <cstdint>

namespace nem::audio {

inline constexpr int kVolumeSilent = -10000;
// Amplitude factors are fixed point with this value as 1.
inline constexpr int32_t kUnityGain = 1 << 15;

// −(a × a) ÷ 2 hundredths of a decibel; silence at 100.
constexpr int AttenuationToVolume(int attenuation) {
  const int a = std::clamp(attenuation, 0, 100);
  return a == 100 ? kVolumeSilent : -(a * a) / 2;
}

// The voice setting t combined with the speaker's own setting c.
constexpr int CombineVoiceAttenuation(int voice, int speaker) {
  return voice + speaker * (100 - voice) / 100;
}

// Half way toward silence, for music and ambient sound while a voice speaks.
constexpr int DuckedAttenuation(int setting) {
  return 100 - (100 - setting) / 2;
}

// The amplitude factor of a volume: 10^(volume / 2000), 0 at silence and below.
int32_t VolumeGain(int volume);

}  // namespace nem::audio
