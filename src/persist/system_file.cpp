/*
 * Converts the system data to and from a fixed block of 323 words. Two index tables give the word
 * order on either side of the face name, and both directions walk the same tables, so a change to
 * a table changes the file layout for reading and writing alike. The face has a variable length,
 * so the words after it have no fixed offset and must be read in sequence.
 */
#include "persist/system_file.h"

#include <algorithm>

#include "persist/words.h"

namespace nem {

namespace {

// The words that follow the face name, in file order: where each one lives in the settings.
// A negative entry names one of SystemData's own fields.
enum Extra : int { kFontSize = -1, kAutoMode = -2, kAutoNoDelay = -3, kContentSwitch = -4 };

constexpr int kBeforeFace[] = {Settings::kScreenMode,  Settings::kMusicOn,      Settings::kVoiceOn,
                               Settings::kEffectsOn,   Settings::kNoFade,       Settings::kMusicVolume,
                               Settings::kVoiceVolume, Settings::kEffectVolume, Settings::kTextSpeed};
// Word 9 is the anti-aliasing switch, word 10 the skip setting.
constexpr int kAfterFace[] = {kFontSize,
                              Settings::kSoundFade,
                              Settings::kDucking,
                              Settings::kVoiceCut,
                              Settings::kVoiceGroups,
                              kAutoMode,
                              Settings::kAutoMsPerChar,
                              Settings::kAutoPageSeconds,
                              Settings::kAutoMinSeconds,
                              kAutoNoDelay,
                              Settings::kWindowOpacity,
                              Settings::kAutoPointer,
                              kContentSwitch};

// Settings positions start at 0, so the negative entries cannot collide with them. The pointer
// leads into `data` and is valid only as long as that object.
int32_t* Field(SystemData& data, int index) {
  switch (index) {
    case kFontSize:
      return &data.font_size;
    case kAutoMode:
      return &data.auto_mode;
    case kAutoNoDelay:
      return &data.auto_no_delay;
    case kContentSwitch:
      return &data.content_switch;
    default:
      return &data.settings[index];
  }
}

}  // namespace

std::vector<uint8_t> EncodeSystemFile(const SystemData& input) {
  // A copy, because Clamp changes the record and Field needs one it can write to.
  SystemData data = input;
  data.settings.Clamp();  // also keeps the face within its field
  WordWriter out;
  for (int index : kBeforeFace) out.Word(data.settings[index]);
  out.Word(data.antialias);
  out.Word(data.settings[Settings::kSkipReadOnly]);
  out.String(data.settings.face);
  for (int index : kAfterFace) out.Word(*Field(data, index));
  for (int i = 0; i < kSpeakerCount; ++i) out.Word(data.settings[Settings::kSpeakerVolume + i]);
  for (int i = 0; i < kSpeakerCount; ++i) out.Word(data.settings[Settings::kSpeakerOn + i]);
  // Even a 31-byte face fills only 8 words, 288 in all or 1,152 bytes, so this resize pads with
  // zeros and never cuts.
  out.bytes().resize(kSystemFileSize, 0);
  return std::move(out.bytes());
}

Result<SystemData> DecodeSystemFile(std::span<const uint8_t> bytes) {
  // The exact size is what allows the reads below to dereference Word() without a test.
  if (bytes.size() != kSystemFileSize) {
    return Fail("system.dat has " + std::to_string(bytes.size()) + " bytes instead of 1292");
  }
  SystemData data;
  WordReader in(bytes);
  for (int index : kBeforeFace) data.settings[index] = *in.Word();
  data.antialias = *in.Word() != 0 ? 1 : 0;
  data.settings[Settings::kSkipReadOnly] = *in.Word();
  // The default face has 13 bytes and takes (13 + 4) / 4 = 4 words, so the font size then follows
  // as word 15, counted from 0.
  auto face = in.String(31);
  if (!face) return Fail("system.dat: the font name does not end within its field");
  data.settings.face = *face;
  // The rest always fits: at most 11 + 8 + 13 + 256 words of the 323.
  for (int index : kAfterFace) *Field(data, index) = *in.Word();
  for (int i = 0; i < kSpeakerCount; ++i) data.settings[Settings::kSpeakerVolume + i] = *in.Word();
  for (int i = 0; i < kSpeakerCount; ++i) data.settings[Settings::kSpeakerOn + i] = *in.Word();
  data.settings.Clamp();
  // Clamp covers only the settings, so SystemData's own fields are brought into range here: a font
  // size of 0 becomes 1, and a nonzero switch becomes 1.
  data.font_size = std::clamp(data.font_size, 1, 64);
  data.auto_mode = data.auto_mode != 0;
  data.auto_no_delay = data.auto_no_delay != 0;
  data.content_switch = data.content_switch != 0;
  return data;
}

}  // namespace nem
