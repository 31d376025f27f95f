// nemtool's PNG reader on files of any bytes: a picture comes out with as many pixels as its
// size says, and writing it back and reading it again gives the same pixels.
#include <cstdint>

#include "fuzz_support.h"
#include "graphics/image_png.h"

using nem::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto picture = nem::DecodePng(std::span<const uint8_t>(data, size));
  if (!picture) return 0;
  Check(picture->width > 0 && picture->height > 0);
  Check(picture->pixels.size() == static_cast<size_t>(picture->width) * picture->height);
  auto png = nem::EncodePng(*picture);
  Check(png.has_value());
  auto again = nem::DecodePng(*png);
  Check(again && again->width == picture->width && again->height == picture->height &&
        again->pixels == picture->pixels);
  return 0;
}
