// The status screen's layout: the five gauges (one element per character and level), the back
// button, where their pictures lie in the chip sheet, where the heroines' effect is drawn, and
// the names of the screen's files and script variables. The runtime and the demo's picture
// generator both read it.
#pragma once

#include <array>
#include <cstdint>

#include "screens/button_record.h"

namespace nem::stigma_layout {

inline constexpr int32_t kSheetWidth = 1664, kSheetHeight = 456;

// The characters: three heroines, the fourth whose level is the heroines' total, the fifth shown
// only once the game has been finished.
inline constexpr int kCharacters = 5;
inline constexpr int kFourth = 3, kFifth = 4;

struct Gauge {
  int first_element;  // element of level 0
  int levels;         // levels 0 ... levels - 1 have a picture
  int32_t x, y, width, height;
};
inline constexpr std::array<Gauge, kCharacters> kGauges{{
    {0, 6, 102, 398, 64, 56},
    {6, 6, 270, 370, 64, 56},
    {12, 6, 417, 392, 64, 56},
    {18, 14, 687, 263, 80, 176},
    {32, 8, 785, 429, 208, 112},
}};

inline constexpr int kBackButton = 40;
inline constexpr int kElements = 41;

// The normal picture of level v of a character in the chip sheet.
constexpr ButtonRecord GaugeRecord(int character, int v) {
  const Gauge& g = kGauges[static_cast<size_t>(character)];
  int32_t sx = 0, sy = 0;
  switch (character) {
    case 0:
      sx = 64 * v, sy = 0;
      break;
    case 1:
      sx = 64 * v, sy = 56;
      break;
    case 2:
      // The sheet keeps the third heroine's two highest pictures at their own places.
      sx = v <= 3 ? 64 * v : v == 4 ? 192 : 240, sy = 112;
      break;
    case 3:
      sx = 80 * v, sy = 280;
      break;
    default:
      sx = 208 * v, sy = 168;
      break;
  }
  return {g.x, g.y, g.width, g.height, sx, sy, sx, sy, sx, sy, sx, sy, 0, 0};
}

constexpr std::array<ButtonRecord, kElements> MakeRecords() {
  std::array<ButtonRecord, kElements> out{};
  for (int c = 0; c < kCharacters; ++c)
    for (int v = 0; v < kGauges[static_cast<size_t>(c)].levels; ++v)
      out[static_cast<size_t>(kGauges[static_cast<size_t>(c)].first_element + v)] = GaugeRecord(c, v);
  out[kBackButton] = {469, 543, 96, 32, 384, 0, 384, 32, 384, 64, 384, 64, 0, 0};
  return out;
}
inline constexpr std::array<ButtonRecord, kElements> kRecords = MakeRecords();

// Top-left corner of the effect animation's frame on the screen, per heroine; the frames are
// drawn centred on the heroine's gauge.
struct Point {
  int32_t x, y;
};
inline constexpr std::array<Point, 3> kEffectAt{{{-42, 226}, {126, 198}, {273, 220}}};
// The frame size the demo's effect is drawn at (the screen takes whatever the file holds).
inline constexpr int32_t kEffectWidth = 352, kEffectHeight = 400;

// Files in the picture folder.
inline constexpr const char* kBackground = "sti_bk%02d.bmp";  // 0, or 1 once the game was finished
inline constexpr const char* kChipSheet = "sti_cp.abm";
inline constexpr const char* kMask = "k_dwn00.msk";
inline constexpr const char* kEffect = "eff101a.abm";
inline constexpr int32_t kMaskWidth = 1280, kMaskHeight = 720;
inline constexpr size_t kMaskHeaderBytes = 54;

// The script variables (integers; a missing one reads 0 and takes no writes).
struct Variables {
  std::array<const char*, 5> parts;  // summed into the level by presentation 1 (null: none)
  const char* level;
  const char* previous;
};
inline constexpr std::array<Variables, kCharacters> kVariables{{
    {{"iIlka_01", "iIlka_02", "iIlka_03", "iIlka_04", "iIlka_05"}, "iIlka_prm", "iIlka_prm_o"},
    {{"iVera_01", "iVera_02", "iVera_03", "iVera_04", "iVera_05"}, "iVera_prm", "iVera_prm_o"},
    {{"iOriel_01", "iOriel_02", "iOriel_03", "iOriel_04", "iOriel_05"}, "iOriel_prm", "iOriel_prm_o"},
    {{nullptr, nullptr, nullptr, nullptr, nullptr}, "iPella_prm", "iPella_prm_o"},
    {{"iDorin_00", nullptr, nullptr, nullptr, nullptr}, "iDorin_prm", "iDorin_prm_o"},
}};
inline constexpr const char* kGameEnd = "iGameEnd";

}  // namespace nem::stigma_layout
