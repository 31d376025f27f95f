// The yes/no box's layout: the elements on the screen and where their pictures lie in the box
// sheet. The runtime and the demo's picture generator both read it.
#pragma once

#include <array>
#include <cstdint>

#include "screens/button_record.h"

namespace nem::msg_layout {

// The box sheet: the box in the top 1016 x 408 pixels, then the button rows (normal, hover,
// pressed) 48 pixels high each; Yes from x = 0 (104 wide), No from x = 104 (80 wide).
inline constexpr int32_t kSheetWidth = 1016, kSheetHeight = 552;
inline constexpr int32_t kBoxHeight = 408;
inline constexpr int32_t kRowNormal = 408, kRowHover = 456, kRowPressed = 504;

inline constexpr int kBox = 0, kYes = 1, kNo = 2;

inline constexpr std::array<ButtonRecord, 3> kRecords{{
    {172, 126, 1016, 408, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {524, 386, 104, 48, 0, 408, 0, 456, 0, 504, 0, 408, 0, 0},
    {708, 386, 80, 48, 104, 408, 104, 456, 104, 504, 104, 408, 0, 0},
}};

// The questions: the kind's sheet, its voice when shown (or "nonfile").
struct Question {
  const char* sheet;  // file name in the picture folder, without ".abm"
  const char* voice;
  const char* wording;  // UTF-8, drawn into the sheet by the demo's generator
};
inline constexpr std::array<Question, 4> kQuestions{{
    {"qload_yn", "aa_sys07", "クイックロードしますか？"},
    {"end_yn", "nonfile", "ゲームを終了しますか？"},
    {"title_yn", "aa_sys04", "タイトルに戻りますか？"},
    {"cfini_yn", "nonfile", "設定を初期化しますか？"},
}};
inline constexpr const char* kQuitVoice = "aa_sys03";

}  // namespace nem::msg_layout
