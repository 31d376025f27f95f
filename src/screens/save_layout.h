// The save and load screen's layout: the elements on the screen, where their pictures lie in the
// chip sheet, the slot texts, the dialog and its comment field, and the pictures and voices of
// the two kinds. The runtime and the demo's picture generator both read it.
#pragma once

#include <array>
#include <cstdint>

#include "screens/button_record.h"
#include "screens/msg_layout.h"

namespace nem::save_layout {

// The chip sheet: the slot in its three states (560 x 56 from y = 0, 56, 112), then three rows
// 48 high (normal y = 168, hover 216, pressed 264) of the ten page buttons (48 wide from x = 0),
// the back button (128 wide from x = 480) and, in the normal row only, the newest badge (72 x 32
// at x = 608).
inline constexpr int32_t kSheetWidth = 680, kSheetHeight = 312;
inline constexpr int32_t kRowNormal = 168, kRowHover = 216, kRowPressed = 264;

inline constexpr int kSlotsPerPage = 10, kPages = 10;
inline constexpr int kFirstSlot = 0, kLastSlot = 9;
inline constexpr int kFirstPage = 10, kLastPage = 19;
inline constexpr int kBack = 20, kBadge = 21, kPreview = 22, kQuick = 23;
// The screen's slot numbers: 0 ... 99 on the pages, 100 the quick slot.
inline constexpr int kQuickIndex = 100;

constexpr std::array<ButtonRecord, 24> MakeRecords() {
  std::array<ButtonRecord, 24> r{};
  for (int k = 0; k < kSlotsPerPage; ++k) r[k] = {664, 96 + 60 * k, 560, 56, 0, 0, 0, 56, 0, 112, 0, 0, 0, 0};
  for (int p = 0; p < kPages; ++p)
    r[kFirstPage + p] = {710 + 48 * p, 41,     48,          48,     48 * p,     kRowNormal, 48 * p,
                         kRowHover,    48 * p, kRowPressed, 48 * p, kRowNormal, 0,          0};
  r[kBack] = {256, 632, 128, 48, 480, kRowNormal, 480, kRowHover, 480, kRowPressed, 480, kRowNormal, 0, 0};
  // The badge's place is an offset from the slot it marks.
  r[kBadge] = {505, 3, 72, 32, 608, kRowNormal, 608, kRowNormal, 608, kRowNormal, 608, kRowNormal, 0, 0};
  r[kPreview] = {43, 157, 560, 315, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  r[kQuick] = {40, 536, 560, 56, 0, 0, 0, 56, 0, 112, 0, 0, 0, 0};
  return r;
}
inline constexpr std::array<ButtonRecord, 24> kRecords = MakeRecords();

// The slot texts, relative to the slot: the label line and the comment below it, white, in the
// 16-pixel screen font.
inline constexpr int32_t kLabelX = 56, kLabelY = 10;
inline constexpr int32_t kCommentX = 110, kCommentY = 28;
inline constexpr int32_t kTextSize = 16;
inline constexpr uint32_t kTextColour = 0xFFFFFF;

// The dialog: the yes/no box's elements and sheet size, and the comment field inside the box.
inline constexpr const auto& kDialog = msg_layout::kRecords;
inline constexpr int32_t kDialogSheetWidth = msg_layout::kSheetWidth;
inline constexpr int32_t kDialogSheetHeight = msg_layout::kSheetHeight;
inline constexpr int32_t kFieldX = 384, kFieldY = 336, kFieldWidth = 512, kFieldHeight = 40;
// The comment field's text inside its rectangle.
inline constexpr int32_t kFieldTextX = kFieldX + 8, kFieldTextY = kFieldY + 12;

// The thumbnail beside each slot file and the preview it fills.
inline constexpr int32_t kThumbWidth = 560, kThumbHeight = 315;

struct Kind {
  const char* background;  // 1280 x 720
  const char* chips;       // kSheetWidth x kSheetHeight
  const char* dialog;      // the dialog sheet, laid out like the yes/no box's
  const char* title;       // UTF-8, drawn into the background by the demo's generator
  const char* question;    // UTF-8, drawn into the dialog sheet by the demo's generator
};
inline constexpr std::array<Kind, 2> kKinds{{
    {"save_bk.bmp", "save_cp.abm", "save_yn.abm", "セーブ", "ここにセーブしますか？"},
    {"load_bk.bmp", "load_cp.abm", "load_yn.abm", "ロード", "このデータをロードしますか？"},
}};

inline constexpr const char* kSaveChosenVoice = "aa_sys05";
inline constexpr const char* kSavingVoice = "aa_sys06";
inline constexpr const char* kLoadChosenVoice = "aa_sys07";

}  // namespace nem::save_layout
