// The pictures every message window shares, loaded at start-up: the name plate behind the
// speaker's name ("namewnd1.abm"), the message cell ("msgcell1.bmp") and the name cell
// ("namecell1.bmp"). Each is a plain bitmap file found as grp\NAME in the game directory or in
// the picture archive; the reader that finds it is the caller's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "graphics/buffer.h"
#include "platform/platform.h"

namespace nem {

// The whole file of a start-up picture (loose file first, then the archive member); nullopt
// when it is found nowhere or cannot be read.
using CellFileReader = std::function<std::optional<std::vector<uint8_t>>(std::string_view name)>;

struct WindowCells {
  CBuffer name_window;
  CBuffer message_cell;
  CBuffer name_cell;
  bool message_cell_loaded = false;
  bool name_cell_loaded = false;

  // The name area: the name cell's size when it loaded, else the name window's.
  int32_t name_width() const { return name_cell_loaded ? name_cell.width() : name_window.width(); }
  int32_t name_height() const { return name_cell_loaded ? name_cell.height() : name_window.height(); }

  // Loads the three pictures. A picture that cannot be read (or is not a plain bitmap) or whose
  // pixels cannot be had shows its message (caption "メッセージ") and the game goes on without it.
  void Load(const CellFileReader& read, platform::Dialogs& dialogs);
};

}  // namespace nem
