// The list of faces the settings screen offers: installed faces that can show Japanese text with
// fixed pitch (or "メイリオ"), never the vertical-writing '@' faces.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_catalog.h"

namespace nem {

class FontList {
 public:
  static constexpr int kSlots = 4096;
  static constexpr int kNameBytes = 256;  // a slot holds a name of at most 255 bytes
  static constexpr int kMaxCount = kSlots - 1;

  // Fills the list from the installed faces: first the Windows faces games name whose stand-ins
  // are installed (under their Windows names, so a game's or a settings file's "ＭＳ ゴシック"
  // is found), then every installed family that qualifies (FaceQualifies), sorted by name.
  void Enumerate(const FontCatalog& catalog);
  // The same from given records: the Windows names to offer, then the families.
  void Enumerate(std::span<const std::string> windows_names, std::span<const InstalledFace> families);

  // The first slot whose name equals `name` (Shift-JIS, single-byte letters without regard to
  // case); -1 when none does.
  int IndexOf(std::string_view name) const;
  // 1 with the name copied into `out` when index < count, else 0.
  int NameAt(int index, std::string& out) const;
  int count() const { return count_; }

  // Japanese, scalable, fixed pitch or named "メイリオ", not an '@' face, and with a name that
  // Shift-JIS can write.
  static bool FaceQualifies(const InstalledFace& face);

 private:
  void Add(std::string_view sjis);

  std::vector<std::string> slots_;
  int count_ = 0;
};

}  // namespace nem
