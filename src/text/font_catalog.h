// The faces installed on this machine, through fontconfig: finding the file of a face by name
// (with the stand-ins of font_names.h for Windows faces) and listing the faces for the settings
// screen.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nem {

// A face file FreeType can open: its path and the face's index inside it.
struct FontFile {
  std::string path;
  int index = 0;
  bool operator==(const FontFile&) const = default;
};

// Finds the file for a face name (Shift-JIS); empty when nothing fits.
using FontLookup = std::function<std::optional<FontFile>(std::string_view face_sjis)>;

// What the font list needs to know of one installed family.
struct InstalledFace {
  std::string family;        // UTF-8: the Japanese name when the family has one, else its first name
  bool japanese = false;     // covers Japanese text
  bool outline = false;      // scalable outlines FreeType can draw
  bool fixed_pitch = false;  // monospaced or dual-width (half-width and full-width cells)
};

class FontCatalog {
 public:
  FontCatalog();
  ~FontCatalog();
  FontCatalog(const FontCatalog&) = delete;
  FontCatalog& operator=(const FontCatalog&) = delete;

  // The face's own family first (any of its names, without regard to case), then its stand-ins.
  // Answers are kept: the installed faces do not change while the program runs.
  std::optional<FontFile> Find(std::string_view face_sjis) const;
  // Every installed family once, sorted by name.
  std::vector<InstalledFace> Families() const;
  // Whether some family has this name (UTF-8).
  bool HasFamily(std::string_view family_utf8) const;
  // A lookup that uses this catalog (which must outlive it).
  FontLookup Lookup() const {
    return [this](std::string_view face) { return Find(face); };
  }

 private:
  std::optional<FontFile> FindFamily(std::string_view family_utf8) const;
  void* config_ = nullptr;  // FcConfig*, owned
  mutable std::map<std::string, std::optional<FontFile>> found_;
};

}  // namespace nem
