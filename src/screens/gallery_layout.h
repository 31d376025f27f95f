// The layout of the picture gallery and of the scene recollection (both screens share it): the
// thirty elements on the screen and where their pictures lie in the chip sheet, the picture
// names, and the thumbnail page. The runtime and the demo's picture generator both read it.
#pragma once

#include <array>
#include <cstdint>

#include "screens/button_record.h"

namespace nem::gallery_layout {

// The chip sheet: the tabs in three rows of 128 pixels (normal, hover, pressed) from the top;
// below them the page buttons and the back button, each state 48 pixels lower.
inline constexpr int32_t kChipWidth = 696, kChipHeight = 528;
// A page's thumbnail sheet: nine thumbnails in three rows of three.
inline constexpr int32_t kThumbWidth = 256, kThumbHeight = 144;
inline constexpr int32_t kSheetWidth = 3 * kThumbWidth, kSheetHeight = 3 * kThumbHeight;
inline constexpr int32_t kScreenWidth = 1280, kScreenHeight = 720;

inline constexpr int kTabs = 10, kPageButtons = 10, kThumbs = 9;
inline constexpr int kFirstTab = 0, kFirstPageButton = 10, kBack = 20, kFirstThumb = 21, kLastElement = 29;
inline constexpr int kLists = 10;  // list files numbered 0 ... 9

namespace detail {
constexpr ButtonRecord Button(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                              int32_t hover_dy, int32_t pressed_dy) {
  return {x, y, w, h, sx, sy, sx, sy + hover_dy, sx, sy + pressed_dy, sx, sy, 0, 0};
}
constexpr ButtonRecord Thumb(int column, int row) {
  const int32_t x = 240 + 290 * column, y = row == 0 ? 132 : row == 1 ? 329 : 528;
  const int32_t sx = kThumbWidth * column, sy = kThumbHeight * row;
  return {x, y, kThumbWidth, kThumbHeight, sx, sy, sx, sy, sx, sy, sx, sy, 0, 0};
}
}  // namespace detail

// Tabs 0 to 9, page buttons 1 to 10 (elements 10 to 19), back (20), thumbnails 1 to 9 (21 to 29).
// Thumbnail records give their place in the page sheet as the source.
inline constexpr std::array<ButtonRecord, 30> kRecords{{
    detail::Button(0, 104, 232, 128, 0, 0, 128, 256),
    detail::Button(0, 264, 232, 128, 232, 0, 128, 256),
    detail::Button(0, 424, 232, 128, 464, 0, 128, 256),
    detail::Button(0, 364, 208, 120, 624, 0, 128, 256),
    detail::Button(0, 484, 208, 120, 832, 0, 128, 256),
    detail::Button(130, 463, 184, 80, 768, 0, 104, 208),
    detail::Button(1, 533, 184, 80, 512, 0, 104, 208),
    detail::Button(577, 465, 184, 80, 504, 0, 104, 208),
    detail::Button(655, 465, 184, 80, 576, 0, 104, 208),
    detail::Button(733, 465, 184, 80, 648, 0, 104, 208),
    detail::Button(790, 41, 48, 48, 0, 384, 48, 96),
    detail::Button(838, 41, 48, 48, 48, 384, 48, 96),
    detail::Button(886, 41, 48, 48, 96, 384, 48, 96),
    detail::Button(934, 41, 48, 48, 144, 384, 48, 96),
    detail::Button(982, 41, 48, 48, 192, 384, 48, 96),
    detail::Button(1030, 41, 48, 48, 240, 384, 48, 96),
    detail::Button(673, 85, 48, 48, 288, 384, 48, 96),
    detail::Button(729, 85, 48, 48, 336, 384, 48, 96),
    detail::Button(784, 85, 48, 48, 384, 384, 48, 96),
    detail::Button(840, 85, 48, 48, 432, 384, 48, 96),
    detail::Button(31, 614, 128, 48, 480, 384, 48, 96),
    detail::Thumb(0, 0),
    detail::Thumb(1, 0),
    detail::Thumb(2, 0),
    detail::Thumb(0, 1),
    detail::Thumb(1, 1),
    detail::Thumb(2, 1),
    detail::Thumb(0, 2),
    detail::Thumb(1, 2),
    detail::Thumb(2, 2),
}};

// The count "seen/total" over an unlocked gallery thumbnail: white, 9 pixels per character,
// right-aligned 4 pixels in from the thumbnail's right edge and 2 pixels below its top.
inline constexpr int32_t kCountAdvance = 9, kCountRight = 4, kCountTop = 2;

// Darkening of a thumbnail toward black, of 256: resting, under the pointer, being pressed.
inline constexpr int kDarkResting = 128, kDarkHover = 64, kDarkPressed = 0;

// The pictures of one of the two screens: background (per list), chip sheet, thumbnail sheet
// (per list and page, the page counted from 0) and the locked thumbnail.
struct Pictures {
  const char* background;  // printf pattern with the list number
  const char* chips;
  const char* sheet;  // printf pattern with the list and the page number
  const char* locked;
  const char* list_file;  // printf pattern with the list number
};
inline constexpr Pictures kGallery{"cgm_bk%01d.bmp", "cgm_cp.abm", "cgm%01d%02d.bmp", "cgm_no.abm",
                                   "cglist%02d.dat"};
inline constexpr Pictures kRecollection{"hm_bk%01d.bmp", "hm_cp.abm", "hm%01d%02d.bmp", "hm_no.abm",
                                        "hmlist%02d.dat"};

// Group numbers whose pictures the viewer pans from the bottom up; every other group pans from
// the top down.
constexpr bool PansUpward(int32_t group) {
  return (group >= 101 && group <= 149) || (group >= 201 && group <= 218) || (group >= 301 && group <= 316) ||
         (group >= 401 && group <= 404);
}
// Pixels the viewer's view moves per frame.
inline constexpr int32_t kPanStep = 4;

}  // namespace nem::gallery_layout
