/*
 * Checks which start-up pictures WindowCells ends up with and which failures it reports. Each
 * table row gives the files on offer, then the messages, flags and sizes expected after one Load.
 * The reader passed to Load serves files from the row's map, and RecordingDialogs keeps the
 * message boxes so that their text and order can be compared.
 */
#include "text/window_cells.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "graphics/image_encode.h"
#include "graphics/image_format.h"
#include "platform/sjis.h"
#include "text/font_fixture.h"

namespace nem {
namespace {

using test::RecordingDialogs;

std::vector<uint8_t> Plain24(int32_t w, int32_t h, uint32_t pixel) {
  Bitmap32 b{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, pixel)};
  return EncodePlain24(b);
}

TEST(WindowCellsTest, StartUpPicturesLoadOrSayWhichFailed) {
  struct Case {
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::string> messages;  // UTF-8
    bool message_cell, name_cell;
    int32_t name_width, name_height;
  };
  const std::vector<uint8_t> plate = Plain24(304, 96, 0xFF204060u), cell = Plain24(280, 80, 0xFF000000u);
  // Sixty bytes fall far short of the 87,552 that 304 x 96 pixels take at three bytes each: the
  // file is found but its picture is incomplete.
  const std::vector<uint8_t> damaged(plate.begin(), plate.begin() + 60);
  const Case cases[] = {
      {{{"namewnd1.abm", plate}, {"msgcell1.bmp", cell}, {"namecell1.bmp", cell}}, {}, true, true, 280, 80},
      {{{"namewnd1.abm", plate}},
       {"セルＢＭＰデータの読み込みに失敗しました。", "セルＢＭＰデータの読み込みに失敗しました。"},
       false,
       false,
       304,
       96},
      {{{"namewnd1.abm", damaged}, {"msgcell1.bmp", cell}},
       {"名前ウインドウデータの読み込みに失敗しました。", "セルＢＭＰデータの読み込みに失敗しました。"},
       true,
       false,
       0,
       0},
  };
  for (const Case& c : cases) {
    RecordingDialogs dialogs;
    WindowCells cells;
    cells.Load(
        [&](std::string_view name) -> std::optional<std::vector<uint8_t>> {
          auto it = c.files.find(std::string(name));
          if (it == c.files.end()) return std::nullopt;
          return it->second;
        },
        dialogs);
    std::vector<std::string> said;
    for (const auto& box : dialogs.boxes) {
      EXPECT_EQ(box.caption, Sjis("メッセージ"));
      said.push_back(SjisToUtf8(box.text));
    }
    EXPECT_EQ(said, c.messages);
    EXPECT_EQ(cells.message_cell_loaded, c.message_cell);
    EXPECT_EQ(cells.name_cell_loaded, c.name_cell);
    // The size is the name cell's when that loaded (280 x 80), else the name plate's (304 x 96),
    // and 0 with neither.
    EXPECT_EQ(cells.name_width(), c.name_width);
    EXPECT_EQ(cells.name_height(), c.name_height);
    if (!cells.name_window.empty()) {
      EXPECT_EQ(cells.name_window.At(10, 10) & 0xFFFFFF, 0x204060u);
    }
  }
}

}  // namespace
}  // namespace nem
