/*
 * Measures and draws UTF-8 text with FreeType, using a font file that fontconfig picks. The
 * constructor opens the face once; measuring and drawing then load one character at a time into
 * the face's single glyph slot and move the pen by its advance. Without a face nothing is drawn,
 * but the pen still moves by pixels_ for each character, so layout keeps working.
 */
#include "platform/ui_font.h"

#include "platform/sjis.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace nem::platform {

uint32_t MixPixel(uint32_t under, uint32_t over, unsigned alpha) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
    // Adding 127 rounds to the nearest value: under 0, over 3 and alpha 128 give (384 + 127) / 255
    // = 2, where plain division would give 1.
    out |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
  }
  return out;
}

namespace {
std::string FindFace() {
  std::string file;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
  if (pattern) {
    // Both substitutions must come before FcFontMatch, which returns the closest installed font
    // and so possibly another family than the one asked for.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* path = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
        // The path belongs to the match, so it is copied before the pattern is destroyed.
        file = reinterpret_cast<const char*>(path);
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return file;
}
}  // namespace

UiFont::UiFont(int32_t pixels) : pixels_(pixels) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  library_ = library;
  const std::string file = FindFace();
  FT_Face face = nullptr;
  // On failure library_ stays set for the destructor to free, while face_ stays null.
  if (file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0) return;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels_));
  face_ = face;
}

UiFont::~UiFont() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

int32_t UiFont::Advance(char32_t cp) {
  FT_Face face = static_cast<FT_Face>(face_);
  if (!face || FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) return pixels_;
  // FreeType gives the advance in 1/64 pixel: 832 becomes 13.
  return static_cast<int32_t>(face->glyph->advance.x >> 6);
}

int32_t UiFont::TextWidth(const std::string& utf8) {
  int32_t width = 0;
  // DecodeUtf8 moves `i` even over a malformed byte, so the loop ends on any input.
  for (size_t i = 0; i < utf8.size();) width += Advance(DecodeUtf8(utf8, i));
  return width;
}

int32_t UiFont::Draw(char32_t cp, int32_t x, int32_t baseline, uint32_t colour, uint32_t* px, int32_t width,
                     int32_t height) {
  FT_Face face = static_cast<FT_Face>(face_);
  if (!face || FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) return pixels_;
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  for (unsigned row = 0; row < bm.rows; ++row) {
    // bitmap_top counts upwards from the baseline while y grows downwards: baseline 20 and top 12
    // put the first row at y = 8.
    const int32_t y = baseline - g->bitmap_top + static_cast<int32_t>(row);
    if (y < 0 || y >= height) continue;
    for (unsigned col = 0; col < bm.width; ++col) {
      const int32_t xx = x + g->bitmap_left + static_cast<int32_t>(col);
      if (xx < 0 || xx >= width) continue;
      const unsigned alpha = bm.buffer[row * bm.pitch + col];
      if (alpha == 0) continue;
      uint32_t& dst = px[static_cast<size_t>(y) * width + xx];
      dst = MixPixel(dst, colour, alpha);
    }
  }
  return static_cast<int32_t>(g->advance.x >> 6);
}

int32_t UiFont::DrawText(const std::string& utf8, int32_t x, int32_t baseline, uint32_t colour,
                         uint32_t* pixels, int32_t width, int32_t height) {
  for (size_t i = 0; i < utf8.size();)
    x += Draw(DecodeUtf8(utf8, i), x, baseline, colour, pixels, width, height);
  return x;
}

}  // namespace nem::platform
