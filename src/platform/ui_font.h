// A plain face for the program's own controls (the menu strip, the message box), found through
// fontconfig. Without one the controls are drawn without letters but still work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nem::platform {


// `over` laid on `under` (both 0xAARRGGBB, result opaque) with coverage `alpha` of 255.
uint32_t MixPixel(uint32_t under, uint32_t over, unsigned alpha);

class UiFont {
 public:
  explicit UiFont(int32_t pixels);
  ~UiFont();
  UiFont(const UiFont&) = delete;
  UiFont& operator=(const UiFont&) = delete;

  bool usable() const { return face_ != nullptr; }
  int32_t pixels() const { return pixels_; }

  // Advance of one character; one em when there is no face.
  int32_t Advance(char32_t cp);
  int32_t TextWidth(const std::string& utf8);
  // Draws one glyph with its pen at (x, baseline) into a width x height BGRA picture, clipped
  // to it; returns the advance.
  int32_t Draw(char32_t cp, int32_t x, int32_t baseline, uint32_t colour, uint32_t* pixels, int32_t width,
               int32_t height);
  // Draws a whole line; returns the pen's end.
  int32_t DrawText(const std::string& utf8, int32_t x, int32_t baseline, uint32_t colour, uint32_t* pixels,
                   int32_t width, int32_t height);

 private:
  int32_t pixels_;
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
};

}  // namespace nem::platform
