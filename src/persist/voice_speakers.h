// The voice characters the settings know. A voice file whose name begins with a character's
// prefix is spoken by that character: it plays at the character's own volume on top of the voice
// volume, and not at all while the character's voice, or the voice group it belongs to, is off.
#pragma once

#include <array>
#include <string_view>

namespace nem {

struct VoiceSpeaker {
  std::string_view prefix;  // the start of the character's voice file names
  int character;            // its entry in the settings' per-character volumes and switches
  int group;                // the bit of the voice-group setting that lets it speak (0 or 1)
};

// Characters 0 to 3 form the first voice group, 4 to 11 the second.
inline constexpr std::array<VoiceSpeaker, 12> kVoiceSpeakers{{
    {"aa", 0, 0},
    {"vaa", 1, 0},
    {"da", 2, 0},
    {"db", 3, 0},
    {"ga", 4, 1},
    {"ha", 5, 1},
    {"hb", 6, 1},
    {"hc", 7, 1},
    {"hd", 8, 1},
    {"he", 9, 1},
    {"hf", 10, 1},
    {"hg", 11, 1},
}};

}  // namespace nem
