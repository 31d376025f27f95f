/*
 * Turns the three start-up pictures into 32-bit buffers, each read through the caller's reader and
 * decoded by one shared helper. The helper's result separates missing or unusable data from a
 * buffer that could not be created, and the loader picks the message box from it. A failure does
 * not stop the loading of the pictures after it.
 */
#include "text/window_cells.h"

#include "graphics/image_format.h"
#include "platform/sjis.h"

namespace nem {
namespace {

enum class CellResult { kOk, kNoSurface, kNoData };

// A plain 24- or 8-bit bitmap file into a 32-bit buffer of its size.
CellResult Decode(const std::optional<std::vector<uint8_t>>& file, CBuffer& out) {
  if (!file) return CellResult::kNoData;
  const auto layout = ParsePicture(*file);
  if (!layout || (layout->header.kind != kKindPlain24 && layout->header.kind != kKindPlain8)) {
    return CellResult::kNoData;
  }
  // Pixels go into a local buffer that is moved out only at the end, so on either failure `out`
  // keeps what it held.
  CBuffer pixels;
  if (pixels.Create(CBuffer::kMemory, layout->header.height, layout->header.width, nullptr) != CBuffer::kOk) {
    return CellResult::kNoSurface;
  }
  if (layout->header.kind == kKindPlain24) {
    DecodePlain24(*layout, *file, pixels.Row32(0));
  } else {
    const auto palette = ReadPalette(*file);
    DecodePlain8Bgra(*layout, *file, palette.data(), pixels.Row32(0));
  }
  out = std::move(pixels);
  return CellResult::kOk;
}

void Say(platform::Dialogs& dialogs, std::string_view text) {
  dialogs.MessageBox(Sjis("メッセージ"), Sjis(text), platform::BoxButtons::kOk, platform::BoxIcon::kNone);
}

}  // namespace

void WindowCells::Load(const CellFileReader& read, platform::Dialogs& dialogs) {
  switch (Decode(read("namewnd1.abm"), name_window)) {
    case CellResult::kNoSurface:
      Say(dialogs, "NameWnd Surface の作成に失敗しました。");
      break;
    case CellResult::kNoData:
      Say(dialogs, "名前ウインドウデータの読み込みに失敗しました。");
      break;
    case CellResult::kOk:
      break;
  }
  struct Cell {
    const char* name;
    CBuffer* buffer;
    bool* loaded;
  };
  // Both cells share their messages. The flag is set only after a full decode, because
  // name_width() and name_height() use it to choose between the name cell and the name window.
  for (const Cell& cell : {Cell{"msgcell1.bmp", &message_cell, &message_cell_loaded},
                           Cell{"namecell1.bmp", &name_cell, &name_cell_loaded}}) {
    switch (Decode(read(cell.name), *cell.buffer)) {
      case CellResult::kNoSurface:
        Say(dialogs, "セル Surface の作成に失敗しました。");
        break;
      case CellResult::kNoData:
        Say(dialogs, "セルＢＭＰデータの読み込みに失敗しました。");
        break;
      case CellResult::kOk:
        *cell.loaded = true;
        break;
    }
  }
}

}  // namespace nem
