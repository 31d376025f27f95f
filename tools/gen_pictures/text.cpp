/*
 * Turns UTF-8 text into painted pixels. A family name is resolved to a font file, FreeType renders
 * the glyphs into one float coverage mask, and that mask is dilated for an outline, blurred for a
 * shadow and blended onto a canvas in the style's colours. Masks keep their size through every
 * step, so the padding chosen before rendering must already hold whatever the outline and blur
 * will add.
 */
#include "text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/sjis.h"

namespace nem::gen {

struct Font::Impl {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  // The face belongs to the library, so it goes first. The null checks let a half-opened font be
  // destroyed when Open fails midway.
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

namespace {

// Looks the family up with fontconfig and gives the file of the best match.
Result<std::string> FindFaceFile(const std::string& family) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return Fail("fontconfig could not be initialised");
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  // Both substitutions must run before the match, as FcFontMatch expects a pattern completed by
  // them.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::string file, found_family;
  if (match) {
    // The strings obtained through value belong to the match, so they are copied before it is
    // destroyed.
    FcChar8* value = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) file = reinterpret_cast<char*>(value);
    if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
      found_family = reinterpret_cast<char*>(value);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  if (file.empty()) return Fail("no font file found for " + family);
  // Fontconfig offers its nearest font even when the family is absent, so the name is compared
  // exactly; otherwise the pictures would silently come out in another face.
  if (found_family != family)
    return Fail("font " + family + " is not installed (fontconfig offers " + found_family + ")");
  return file;
}

// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  // DecodeUtf8 moves i past the bytes it consumed, which is what ends this loop.
  for (size_t i = 0; i < s.size();) out.push_back(nem::DecodeUtf8(s, i));
  return out;
}

}  // namespace

Result<std::unique_ptr<Font>> Font::Open(const std::string& family) {
  auto file = FindFaceFile(family);
  if (!file) return Fail(file.error());
  std::unique_ptr<Font> font(new Font);
  font->impl_ = std::make_unique<Impl>();
  if (FT_Init_FreeType(&font->impl_->lib)) return Fail("FreeType could not be initialised");
  if (FT_New_Face(font->impl_->lib, file->c_str(), 0, &font->impl_->face))
    return Fail("cannot open " + *file);
  return font;
}

Font::~Font() = default;

// Works in two passes, one to measure and one to draw. Both must skip the same glyphs and advance
// alike, or the text would not fit its mask.
Mask Font::Render(std::string_view utf8, int pixel_size, int pad, int letter_spacing) {
  FT_Face face = impl_->face;
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel_size));
  // FreeType's metrics are in 1/64 pixel, hence the shifts; the descender is negative below the
  // baseline.
  int ascent = int(face->size->metrics.ascender >> 6);
  int descent = int(-face->size->metrics.descender >> 6);
  auto text = Decode(utf8);
  int width = 0;
  for (char32_t cp : text) {
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT)) continue;
    width += int(face->glyph->advance.x >> 6) + letter_spacing;
  }
  // No spacing follows the last glyph: three advances of 20 with spacing 8 give 3 * 28 - 8 = 76.
  if (!text.empty()) width -= letter_spacing;
  Mask m;
  m.w = std::max(width, 1) + 2 * pad;
  m.h = ascent + descent + 2 * pad;
  m.v.assign(size_t(m.w) * m.h, 0.0f);
  int pen = pad, baseline = pad + ascent;
  for (char32_t cp : text) {
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER)) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    int gx = pen + face->glyph->bitmap_left, gy = baseline - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row)
      for (unsigned col = 0; col < bm.width; ++col) {
        int x = gx + int(col), y = gy + int(row);
        if (x < 0 || y < 0 || x >= m.w || y >= m.h) continue;
        float& d = m.v[size_t(y) * m.w + x];
        // Where neighbouring glyphs overlap the stronger coverage wins, so the sum cannot exceed
        // 1.
        d = std::max(d, float(bm.buffer[row * bm.pitch + col]) / 255.0f);
      }
    pen += int(face->glyph->advance.x >> 6) + letter_spacing;
  }
  return m;
}

Mask Dilate(const Mask& m, float radius) {
  Mask out = m;
  int r = int(std::ceil(radius));
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      float best = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          // The pen's edge is softened over one pixel: with radius 2 the weight is 1 up to
          // distance 1.5, 0.5 at 2 and 0 from 2.5 on. Reading from m and not from out keeps the
          // growth from feeding on itself.
          float weight = Clamp01(radius + 0.5f - std::hypot(float(dx), float(dy)));
          if (weight > 0) best = std::max(best, m.At(x + dx, y + dy) * weight);
        }
      out.v[size_t(y) * m.w + x] = best;
    }
  return out;
}

void PaintMask(Canvas& c, const Mask& m, int x, int y, Rgba colour) {
  // Clipping limits the loop to the canvas; the mask index still counts from the unclipped x and
  // y.
  Box box = c.Clip({x, y, x + m.w, y + m.h});
  for (int yy = box.y0; yy < box.y1; ++yy)
    for (int xx = box.x0; xx < box.x1; ++xx) {
      float cov = m.v[size_t(yy - y) * m.w + (xx - x)];
      if (cov > 0) c.Blend(xx, yy, colour, cov);
    }
}

void DrawTextCentred(Canvas& c, Font& font, std::string_view utf8, float cx, float cy,
                     const TextStyle& style) {
  // Room for the outline and the blur plus two spare pixels; an outline of 2 without blur gives 4.
  // The shadow's offset needs none, because its whole canvas is moved.
  int pad = int(std::ceil(style.outline_width)) + style.shadow_blur + 2;
  Mask m = font.Render(utf8, style.size, pad, style.letter_spacing);
  int x = int(std::lround(cx - m.w / 2.0f)), y = int(std::lround(cy - m.h / 2.0f));
  Mask body = style.outline_width > 0 ? Dilate(m, style.outline_width) : m;
  if (style.shadow.a > 0) {
    // A canvas of its own keeps the blur off what is already painted on c.
    Canvas shadow(m.w, m.h);
    PaintMask(shadow, body, 0, 0, style.shadow);
    shadow.Blur(style.shadow_blur);
    c.Draw(shadow, x + style.shadow_dx, y + style.shadow_dy);
  }
  // The dilated body also covers the glyphs' inside, so the fill has to be painted after it.
  if (style.outline_width > 0 && style.outline.a > 0) PaintMask(c, body, x, y, style.outline);
  PaintMask(c, m, x, y, style.fill);
}

}  // namespace nem::gen
