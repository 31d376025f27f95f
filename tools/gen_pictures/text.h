// Text for the demo's pictures: glyphs of an installed face (found with fontconfig, rendered with
// FreeType) turned into coverage masks that the canvas paints with fills, outlines and shadows.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "platform/result.h"

namespace nem::gen {

// Coverage 0..1 per pixel.
struct Mask {
  int w = 0, h = 0;
  std::vector<float> v;
  float At(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : v[size_t(y) * w + x]; }
};

class Font {
 public:
  // Opens the face fontconfig picks for `family` (for example "IPAGothic").
  static Result<std::unique_ptr<Font>> Open(const std::string& family);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Renders UTF-8 text at a pixel size into a mask with `pad` empty pixels on every side; the
  // baseline lies at pad + ascent. Letter spacing adds pixels after each glyph.
  Mask Render(std::string_view utf8, int pixel_size, int pad = 0, int letter_spacing = 0);

 private:
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Grows a mask by `radius` pixels (round pen), for outlines.
Mask Dilate(const Mask& m, float radius);

// Paints a mask onto the canvas with its top-left corner at (x, y).
void PaintMask(Canvas& c, const Mask& m, int x, int y, Rgba colour);

// Text with an outline and a soft shadow, centred on (cx, cy) by the mask's size.
struct TextStyle {
  int size = 32;
  Rgba fill = Hex(0xFFFFFF);
  Rgba outline = Hex(0x000000, 0);
  float outline_width = 0;
  Rgba shadow = Hex(0x000000, 0);
  int shadow_dx = 0, shadow_dy = 0, shadow_blur = 0;
  int letter_spacing = 0;
};
void DrawTextCentred(Canvas& c, Font& font, std::string_view utf8, float cx, float cy,
                     const TextStyle& style);

}  // namespace nem::gen
