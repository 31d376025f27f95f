// The player's settings: the record the settings screen edits and the system file keeps. One
// table of defaults serves the settings screen's reset, a first start and a damaged system file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/sound.h"

namespace nem {

inline constexpr int kSpeakerCount = 128;

struct Settings {
  // Positions in `values`.
  enum Index : int {
    kScreenMode = 0,  // 0 window, 1 full screen
    kMusicOn = 1,
    kVoiceOn = 2,
    kEffectsOn = 3,  // sound effects and ambient sound
    kNoFade = 4,     // screen effects off
    kSkipReadOnly = 5,
    kMusicVolume = 6,  // attenuation 0..100, 0 is the loudest
    kVoiceVolume = 7,
    kEffectVolume = 8,
    kSpeakerVolume = 9,      // 128 entries
    kSpeakerOn = 137,        // 128 entries
    kTextSpeed = 265,        // 0..3
    kAutoMsPerChar = 266,    // 0..200
    kAutoPageSeconds = 267,  // 0..4
    kAutoMinSeconds = 268,
    kUnkept = 269,         // not kept in the system file
    kWindowOpacity = 270,  // percent
    kAutoPointer = 271,
    kSoundFade = 272,
    kDucking = 273,
    kVoiceCut = 274,
    kVoiceGroups = 275,  // bit 0 first group, bit 1 second group
    kCount = 276,
  };

  std::string face;  // message font face, Shift-JIS, at most 31 bytes
  std::array<int32_t, kCount> values{};

  int32_t& operator[](int index) { return values[static_cast<size_t>(index)]; }
  int32_t operator[](int index) const { return values[static_cast<size_t>(index)]; }

  // The built-in defaults (face "ＭＳ ゴシック").
  static const Settings& Defaults();
  // Brings every value into the range the program can use (switches 0 or 1, volumes 0..100,
  // and so on), so a hand-edited or damaged file cannot index past a table.
  void Clamp();
};

// The sound part's view of the settings: volumes, switches, the fade setting and ducking.
SoundLevels SoundLevelsOf(const Settings& settings);

}  // namespace nem
