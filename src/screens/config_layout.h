// The settings screen's layout: its 44 elements on the two pages, what each one sets, and where
// their pictures lie in the screen's chip sheet. The runtime and the demo's picture generator
// both read it.
#pragma once

#include <array>
#include <cstdint>

#include "persist/settings.h"
#include "screens/button_record.h"

namespace nem::config_layout {

// Pictures: one background per page, the chip sheet, and the message window picture the
// opacity sample is cut from.
inline constexpr const char* kBackgrounds[2] = {"cfm_bk0.bmp", "cfm_bk1.bmp"};
inline constexpr const char* kSheet = "cfm_cp.abm";
inline constexpr const char* kWindowPicture = "msgwnd1.abm";
inline constexpr int32_t kSheetWidth = 584, kSheetHeight = 384;
inline constexpr int32_t kWindowWidth = 1280, kWindowHeight = 288;

// The chip sheet: tabs (232 x 64) in rows 0, 64, 128 from x 0 and 232; reset (216 x 64) and back
// (128 x 64) in rows 192, 256, 320; options and toggles (48 x 48) from x 344, 48 apart; the knob
// (16 x 40) from x 536, 16 apart; the font arrows (40 x 40) from x 344, 40 apart.
inline constexpr int32_t kOptionX = 344, kOptionY = 192, kToggleY = 240, kChipStep = 48;
inline constexpr int32_t kKnobX = 536, kKnobY = 192, kKnobWidth = 16, kKnobHeight = 40;
inline constexpr int32_t kArrowX = 344, kPrevY = 288, kNextY = 328, kArrowSize = 40;
inline constexpr int32_t kTrackLength = 306;

// The opacity sample: the scene behind the window's usual place, under a cut of the window
// picture at the chosen opacity.
inline constexpr int32_t kSampleWidth = 372, kSampleHeight = 80;
inline constexpr int32_t kSampleSceneX = 465, kSampleSceneY = 623;
inline constexpr int32_t kSampleWindowX = 479, kSampleWindowY = 93;
// The font name box draws the face at this offset.
inline constexpr int32_t kFaceInset = 2;

enum Element : int {
  kTab1 = 0,
  kTab2 = 1,
  kWindowMode = 2,
  kFullScreen = 3,
  kEffectsOn = 4,
  kEffectsOff = 5,
  kPointerOn = 6,
  kPointerOff = 7,
  kSpeed0 = 8,  // to kSpeed0 + 3
  kAutoSlider = 12,
  kFontBox = 13,
  kFontPrev = 14,
  kFontNext = 15,
  kSkipRead = 16,
  kSkipAll = 17,
  kVoiceStop = 18,
  kVoiceKeep = 19,
  kSample = 20,
  kOpacitySlider = 21,
  kReset1 = 22,
  kBack1 = 23,
  kMusicSlider = 24,
  kMusicToggle = 25,
  kVoiceSlider = 26,
  kVoiceToggle = 27,
  kEffectSlider = 28,
  kEffectToggle = 29,
  kDuckOn = 30,
  kDuckOff = 31,
  kGroup1On = 32,
  kGroup1Off = 33,
  kGroup2On = 34,
  kGroup2Off = 35,
  kCharASlider = 36,
  kCharAToggle = 37,
  kCharBSlider = 38,
  kCharBToggle = 39,
  kCharCSlider = 40,
  kCharCToggle = 41,
  kReset2 = 42,
  kBack2 = 43,
  kElementCount = 44,
};

enum class Kind { kTab, kOption, kToggle, kSlider, kFontBox, kFontArrow, kSample, kReset, kBack };

// What an element is and what it sets. Options set `setting` to `value` (for the voice-group bits:
// `bit` set when value is 1, cleared when 0). Toggles switch `setting` (ticked = 0, off); the
// character-group ones have setting -1 and act on their group. Sliders store into `setting`
// (-1: a character group); `reversed` sliders store 100 at the left end.
struct ElementInfo {
  Kind kind;
  int page;  // 0 both, 1, 2
  int setting;
  int value;
  int bit;
  bool reversed;
};

namespace detail {
using S = Settings;
constexpr ButtonRecord Option(int32_t x, int32_t y) {
  return {x,
          y,
          48,
          48,
          kOptionX,
          kOptionY,
          kOptionX + kChipStep,
          kOptionY,
          kOptionX + 2 * kChipStep,
          kOptionY,
          kOptionX,
          kOptionY,
          0,
          0};
}
// Toggles: not ticked, not ticked under the pointer, ticked, ticked under the pointer.
constexpr ButtonRecord Toggle(int32_t x, int32_t y) {
  return {x,
          y,
          48,
          48,
          kOptionX,
          kToggleY,
          kOptionX + kChipStep,
          kToggleY,
          kOptionX + 2 * kChipStep,
          kToggleY,
          kOptionX + kChipStep,
          kToggleY,
          0,
          0};
}
// Sliders: x, y is the start of the track and the knob's top; field 11 the track length, 12 the
// track's extension below the knob, 13 the knob's offset (set at run time), 14 reversed.
constexpr ButtonRecord Slider(int32_t x, int32_t y, bool reversed) {
  return {x,
          y,
          kKnobWidth,
          kKnobHeight,
          kKnobX,
          kKnobY,
          kKnobX + kKnobWidth,
          kKnobY,
          kKnobX + 2 * kKnobWidth,
          kKnobY,
          kTrackLength,
          0,
          0,
          reversed ? 1 : 0};
}
constexpr ButtonRecord Arrow(int32_t x, int32_t y, int32_t chip_y) {
  return {x,
          y,
          kArrowSize,
          kArrowSize,
          kArrowX,
          chip_y,
          kArrowX + kArrowSize,
          chip_y,
          kArrowX + 2 * kArrowSize,
          chip_y,
          kArrowX,
          chip_y,
          0,
          0};
}
constexpr ButtonRecord Big(int32_t x, int32_t y, int32_t w, int32_t chip_x, int32_t chip_y) {
  return {x, y, w, 64, chip_x, chip_y, chip_x, chip_y + 64, chip_x, chip_y + 128, chip_x, chip_y, 0, 0};
}
constexpr ButtonRecord Plain(int32_t x, int32_t y, int32_t w, int32_t h) {
  return {x, y, w, h, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}
}  // namespace detail

inline constexpr std::array<ButtonRecord, kElementCount> kRecords{{
    detail::Big(32, 27, 232, 0, 0),        // 0 tab to page 1
    detail::Big(1016, 27, 232, 232, 0),    // 1 tab to page 2
    detail::Option(128, 154),              // 2 window
    detail::Option(338, 154),              // 3 full screen
    detail::Option(175, 249),              // 4 screen effects on
    detail::Option(385, 249),              // 5 screen effects off
    detail::Option(788, 249),              // 6 pointer movement on
    detail::Option(998, 249),              // 7 pointer movement off
    detail::Option(97, 342),               // 8 text speed 0
    detail::Option(236, 342),              // 9
    detail::Option(368, 342),              // 10
    detail::Option(482, 342),              // 11 text at once
    detail::Slider(174, 442, true),        // 12 auto mode speed
    detail::Plain(182, 538, 330, 40),      // 13 font name box
    detail::Arrow(109, 532, kPrevY),       // 14 previous font
    detail::Arrow(533, 532, kNextY),       // 15 next font
    detail::Option(998, 342),              // 16 skip read text only
    detail::Option(788, 342),              // 17 skip all
    detail::Option(765, 154),              // 18 stop the voice on advance
    detail::Option(975, 154),              // 19 keep the voice
    detail::Plain(754, 448, 372, 80),      // 20 opacity sample
    detail::Slider(787, 539, false),       // 21 window opacity
    detail::Big(329, 652, 216, 0, 192),    // 22 reset
    detail::Big(790, 652, 128, 216, 192),  // 23 back
    detail::Slider(196, 154, true),        // 24 music volume
    detail::Toggle(93, 148),               // 25 music
    detail::Slider(196, 249, true),        // 26 voice volume
    detail::Toggle(93, 245),               // 27 voice
    detail::Slider(196, 343, true),        // 28 sound effect volume
    detail::Toggle(93, 340),               // 29 sound effects
    detail::Option(119, 437),              // 30 lower music under voice on
    detail::Option(347, 437),              // 31 off
    detail::Option(56, 531),               // 32 first voice group on
    detail::Option(147, 531),              // 33 off
    detail::Option(329, 531),              // 34 second voice group on
    detail::Option(420, 531),              // 35 off
    detail::Slider(883, 154, true),        // 36 character group A volume
    detail::Toggle(808, 148),              // 37
    detail::Slider(883, 249, true),        // 38 character group B volume
    detail::Toggle(808, 245),              // 39
    detail::Slider(883, 343, true),        // 40 character group C volume
    detail::Toggle(808, 340),              // 41
    detail::Big(329, 652, 216, 0, 192),    // 42 reset
    detail::Big(790, 652, 128, 216, 192),  // 43 back
}};

inline constexpr std::array<ElementInfo, kElementCount> kElements{{
    {Kind::kTab, 0, -1, 1, 0, false},
    {Kind::kTab, 0, -1, 2, 0, false},
    {Kind::kOption, 1, detail::S::kScreenMode, 0, 0, false},
    {Kind::kOption, 1, detail::S::kScreenMode, 1, 0, false},
    {Kind::kOption, 1, detail::S::kNoFade, 0, 0, false},
    {Kind::kOption, 1, detail::S::kNoFade, 1, 0, false},
    {Kind::kOption, 1, detail::S::kAutoPointer, 1, 0, false},
    {Kind::kOption, 1, detail::S::kAutoPointer, 0, 0, false},
    {Kind::kOption, 1, detail::S::kTextSpeed, 0, 0, false},
    {Kind::kOption, 1, detail::S::kTextSpeed, 1, 0, false},
    {Kind::kOption, 1, detail::S::kTextSpeed, 2, 0, false},
    {Kind::kOption, 1, detail::S::kTextSpeed, 3, 0, false},
    {Kind::kSlider, 1, detail::S::kAutoMsPerChar, 0, 0, true},
    {Kind::kFontBox, 1, -1, 0, 0, false},
    {Kind::kFontArrow, 1, -1, -1, 0, false},
    {Kind::kFontArrow, 1, -1, 1, 0, false},
    {Kind::kOption, 1, detail::S::kSkipReadOnly, 1, 0, false},
    {Kind::kOption, 1, detail::S::kSkipReadOnly, 0, 0, false},
    {Kind::kOption, 1, detail::S::kVoiceCut, 1, 0, false},
    {Kind::kOption, 1, detail::S::kVoiceCut, 0, 0, false},
    {Kind::kSample, 1, -1, 0, 0, false},
    {Kind::kSlider, 1, detail::S::kWindowOpacity, 0, 0, false},
    {Kind::kReset, 1, -1, 0, 0, false},
    {Kind::kBack, 1, -1, 0, 0, false},
    {Kind::kSlider, 2, detail::S::kMusicVolume, 0, 0, true},
    {Kind::kToggle, 2, detail::S::kMusicOn, 0, 0, false},
    {Kind::kSlider, 2, detail::S::kVoiceVolume, 0, 0, true},
    {Kind::kToggle, 2, detail::S::kVoiceOn, 0, 0, false},
    {Kind::kSlider, 2, detail::S::kEffectVolume, 0, 0, true},
    {Kind::kToggle, 2, detail::S::kEffectsOn, 0, 0, false},
    {Kind::kOption, 2, detail::S::kDucking, 1, 0, false},
    {Kind::kOption, 2, detail::S::kDucking, 0, 0, false},
    {Kind::kOption, 2, detail::S::kVoiceGroups, 1, 1, false},
    {Kind::kOption, 2, detail::S::kVoiceGroups, 0, 1, false},
    {Kind::kOption, 2, detail::S::kVoiceGroups, 1, 2, false},
    {Kind::kOption, 2, detail::S::kVoiceGroups, 0, 2, false},
    {Kind::kSlider, 2, -1, 0, 0, true},
    {Kind::kToggle, 2, -1, 0, 0, false},
    {Kind::kSlider, 2, -1, 0, 0, true},
    {Kind::kToggle, 2, -1, 0, 0, false},
    {Kind::kSlider, 2, -1, 0, 0, true},
    {Kind::kToggle, 2, -1, 0, 0, false},
    {Kind::kReset, 2, -1, 0, 0, false},
    {Kind::kBack, 2, -1, 0, 0, false},
}};

// The voice characters the three character groups control: the start of the voice file name,
// the group's slider and toggle, and the character's number among the per-character settings
// (volume at kSpeakerVolume + number, switch at kSpeakerOn + number). The first entry of a
// group is the one its knob and toggle show.
struct Speaker {
  const char* prefix;
  int slider, toggle;
  int character;
};
inline constexpr std::array<Speaker, 12> kSpeakers{{
    {"ga", kCharBSlider, kCharBToggle, 4},
    {"ha", kCharCSlider, kCharCToggle, 5},
    {"hb", kCharCSlider, kCharCToggle, 6},
    {"hc", kCharCSlider, kCharCToggle, 7},
    {"hd", kCharCSlider, kCharCToggle, 8},
    {"he", kCharCSlider, kCharCToggle, 9},
    {"hf", kCharCSlider, kCharCToggle, 10},
    {"hg", kCharCSlider, kCharCToggle, 11},
    {"aa", kCharASlider, kCharAToggle, 0},
    {"vaa", kCharASlider, kCharAToggle, 1},
    {"da", kCharCSlider, kCharCToggle, 2},
    {"db", kCharCSlider, kCharCToggle, 3},
}};

// Knob placing and reading for a value 0 ... 100 (integer division, as the stored values need).
constexpr int32_t KnobOffset(int32_t v, bool reversed) {
  return reversed ? kTrackLength - kTrackLength * v / 100 : kTrackLength * v / 100;
}
constexpr int32_t KnobValue(int32_t offset, bool reversed) {
  return reversed ? (kTrackLength - offset) * 100 / kTrackLength : offset * 100 / kTrackLength;
}

}  // namespace nem::config_layout
