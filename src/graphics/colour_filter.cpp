// The colour filters, one small function per mode and a loop per mode so the mode is chosen
// once per picture, not once per pixel.
#include "graphics/colour_filter.h"

namespace nem {

namespace {

struct Bgr {
  uint32_t b, g, r;
};

// The grey of the first two filters weighs blue 151 and red 28.
inline uint32_t Grey(uint32_t b, uint32_t g, uint32_t r) {
  return (151 * b + 77 * g + 28 * r) >> 8;
}

template <int Mode>
inline Bgr Apply(uint32_t b, uint32_t g, uint32_t r) {
  if constexpr (Mode == 1) {
    const uint32_t y = Grey(b, g, r);
    return {y, y, y};
  } else if constexpr (Mode == 2) {
    const uint32_t y = Grey(b, g, r);
    return {y - ((56 * y) >> 8), y - ((8 * y) >> 8), y + ((48 * (255 - y)) >> 8)};
  } else if constexpr (Mode == 3) {
    return {b - ((51 * b) >> 8), g - ((51 * g) >> 8), r};
  } else if constexpr (Mode == 4) {
    return {b + ((255 - b) >> 3), g - (g >> 2), r - (r >> 2)};
  } else if constexpr (Mode == 5) {
    return {255 - b, 255 - g, 255 - r};
  } else if constexpr (Mode == 6) {
    return {b, g - ((80 * g) >> 8), r + ((96 * (255 - r)) >> 8)};
  } else if constexpr (Mode == 7) {
    return {b - ((96 * b) >> 8), g + ((255 - g) >> 3), r - ((96 * r) >> 8)};
  } else {
    return {b - ((192 * b) >> 8), g - ((192 * g) >> 8), r + ((255 - r) >> 3)};
  }
}

template <int Mode>
inline uint32_t ApplyPixel(uint32_t p) {
  const Bgr c = Apply<Mode>(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
  return (p & 0xFF000000u) | (c.r << 16) | (c.g << 8) | c.b;
}

template <int Mode>
void ApplyAll(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) pixels[i] = ApplyPixel<Mode>(pixels[i]);
}

// The filter to run for a mode: 9 and above are grey; 0 and below none.
int Effective(int32_t mode) {
  if (mode <= 0) return 0;
  return mode >= 9 ? 1 : mode;
}

}  // namespace

uint32_t FilterPixel(int32_t mode, uint32_t pixel) {
  switch (Effective(mode)) {
    case 1:
      return ApplyPixel<1>(pixel);
    case 2:
      return ApplyPixel<2>(pixel);
    case 3:
      return ApplyPixel<3>(pixel);
    case 4:
      return ApplyPixel<4>(pixel);
    case 5:
      return ApplyPixel<5>(pixel);
    case 6:
      return ApplyPixel<6>(pixel);
    case 7:
      return ApplyPixel<7>(pixel);
    case 8:
      return ApplyPixel<8>(pixel);
    default:
      return pixel;
  }
}

void ApplyColourFilter(int32_t mode, uint32_t* pixels, size_t count) {
  switch (Effective(mode)) {
    case 1:
      return ApplyAll<1>(pixels, count);
    case 2:
      return ApplyAll<2>(pixels, count);
    case 3:
      return ApplyAll<3>(pixels, count);
    case 4:
      return ApplyAll<4>(pixels, count);
    case 5:
      return ApplyAll<5>(pixels, count);
    case 6:
      return ApplyAll<6>(pixels, count);
    case 7:
      return ApplyAll<7>(pixels, count);
    case 8:
      return ApplyAll<8>(pixels, count);
    default:
      return;
  }
}

}  // namespace nem
