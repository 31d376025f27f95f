/*
 * Supplies the built-in settings, forces a settings record into usable ranges, and turns a record
 * into the levels the sound part takes. The defaults are built once and shared read-only, so code
 * that wants to change them needs its own copy. SoundLevelsOf passes the values on as they stand,
 * so a record from outside should go through Clamp first.
 */
#include "persist/settings.h"

#include <algorithm>

#include "persist/voice_speakers.h"
#include "platform/sjis.h"

namespace nem {

namespace {

Settings MakeDefaults() {
  Settings s;
  s.face = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック
  s[Settings::kScreenMode] = 0;
  s[Settings::kMusicOn] = 1;
  s[Settings::kVoiceOn] = 1;
  s[Settings::kEffectsOn] = 1;
  s[Settings::kNoFade] = 0;
  s[Settings::kSkipReadOnly] = 1;
  s[Settings::kMusicVolume] = 60;
  s[Settings::kVoiceVolume] = 0;
  s[Settings::kEffectVolume] = 50;
  for (int i = 0; i < kSpeakerCount; ++i) {
    s[Settings::kSpeakerVolume + i] = 22;
    s[Settings::kSpeakerOn + i] = 1;
  }
  s[Settings::kTextSpeed] = 3;
  s[Settings::kAutoMsPerChar] = 50;
  s[Settings::kAutoPageSeconds] = 1;
  s[Settings::kAutoMinSeconds] = 0;
  s[Settings::kUnkept] = 0;
  s[Settings::kWindowOpacity] = 70;
  s[Settings::kAutoPointer] = 0;
  s[Settings::kSoundFade] = 1;
  s[Settings::kDucking] = 0;
  s[Settings::kVoiceCut] = 0;
  // Binary 11, so both voice groups start switched on.
  s[Settings::kVoiceGroups] = 3;
  return s;
}

void ClampTo(int32_t& value, int32_t low, int32_t high) {
  value = std::clamp(value, low, high);
}

}  // namespace

const Settings& Settings::Defaults() {
  static const Settings defaults = MakeDefaults();
  return defaults;
}

// Works in place, and a second call changes nothing more. kUnkept is the one value left as it is.
void Settings::Clamp() {
  for (int index : {kMusicOn, kVoiceOn, kEffectsOn, kNoFade, kSkipReadOnly, kAutoPointer, kSoundFade,
                    kDucking, kVoiceCut}) {
    ClampTo((*this)[index], 0, 1);
  }
  for (int index : {kMusicVolume, kVoiceVolume, kEffectVolume, kWindowOpacity})
    ClampTo((*this)[index], 0, 100);
  for (int i = 0; i < kSpeakerCount; ++i) {
    ClampTo((*this)[kSpeakerVolume + i], 0, 100);
    ClampTo((*this)[kSpeakerOn + i], 0, 1);
  }
  ClampTo((*this)[kScreenMode], 0, 2);  // the system file keeps all three display modes
  ClampTo((*this)[kTextSpeed], 0, 3);
  ClampTo((*this)[kAutoMsPerChar], 0, 200);
  ClampTo((*this)[kAutoPageSeconds], 0, 4);
  ClampTo((*this)[kAutoMinSeconds], 0, 60);
  ClampTo((*this)[kVoiceGroups], 0, 3);
  if (face.size() > 31) {
    // Cut on a character boundary: a lead byte never loses its trail byte.
    size_t keep = 0;
    // `keep` is the end of the last whole character that fits in 31 bytes. With 30 single-byte
    // characters and then a two-byte one, i = 30 and 30 + 2 > 31, so the cut falls at 30.
    for (size_t i = 0; i < 31;) {
      const size_t width = IsSjisLead(static_cast<unsigned char>(face[i])) ? 2 : 1;
      if (i + width > 31) break;
      i += width;
      keep = i;
    }
    face.resize(keep);
  }
}

SoundLevels SoundLevelsOf(const Settings& settings) {
  SoundLevels levels;
  levels.music = settings[Settings::kMusicVolume];
  levels.voice = settings[Settings::kVoiceVolume];
  levels.effect = settings[Settings::kEffectVolume];
  levels.music_on = settings[Settings::kMusicOn] != 0;
  levels.voice_on = settings[Settings::kVoiceOn] != 0;
  levels.effects_on = settings[Settings::kEffectsOn] != 0;
  levels.ducking = settings[Settings::kDucking] != 0;
  levels.sound_fade = settings[Settings::kSoundFade] != 0;
  for (const VoiceSpeaker& speaker : kVoiceSpeakers) {
    // The shift binds tighter than the mask. With a setting of 2, group 0 gives 2 >> 0 & 1 = 0 and
    // is silent, while group 1 gives 1 and may speak.
    const bool group_on = (settings[Settings::kVoiceGroups] >> speaker.group & 1) != 0;
    levels.speakers.push_back({std::string(speaker.prefix),
                               settings[Settings::kSpeakerVolume + speaker.character],
                               group_on && settings[Settings::kSpeakerOn + speaker.character] != 0});
  }
  return levels;
}

}  // namespace nem
