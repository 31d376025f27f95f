// The ending list's layout and texts: the heading and the five rows, each ending with the global
// variable that marks it reached and its caption. The runtime and the demo's picture generator
// (which draws the background under the rows) both read it. Texts are UTF-8.
#pragma once

#include <array>
#include <cstdint>

namespace nem::end_layout {

inline constexpr const char* kBackground = "endm_bk.bmp";

struct Row {
  int32_t x, y, width, height;
};
inline constexpr Row kHeading{40, 52, 320, 24};
inline constexpr std::array<Row, 5> kRows{{
    {64, 98, 370, 24},
    {64, 126, 370, 24},
    {64, 154, 370, 24},
    {64, 196, 370, 24},
    {64, 224, 370, 24},
}};

struct Ending {
  const char* variable;  // the global variable that holds 1 once the ending was reached
  const char* caption;   // shown when reached
};
// Four heroines' endings (a space, her name and "エンド"), then the normal ending.
inline constexpr std::array<Ending, 5> kEndings{{
    {"end01", " 葵エンド"},
    {"end02", " 千夏エンド"},
    {"end03", " 雫エンド"},
    {"end04", " 美月エンド"},
    {"end05", " ノーマルエンド"},
}};
// What an ending not reached shows: a full-width space and the word.
inline constexpr const char* kUnknown = "　Unknown";
inline constexpr const char* kHeadingText = "エンディング情報画面";
// The list's text: black, 18 pixels high, 4 pixels inside the row's corner.
inline constexpr int32_t kTextSize = 18, kTextInset = 4;

}  // namespace nem::end_layout
