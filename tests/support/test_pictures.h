// Small picture files written by tests: plain 24-bit pictures and opaque alpha-run pictures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace nem::test {

// Stores the value low byte first, so 54 becomes 36 00 00 00 in hexadecimal. The string must
// already reach at + 4 bytes.
inline void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// The 54 bytes are the 14-byte BMP file header and the 40-byte info header, so pixels start at
// offset 54. Fields not set here, such as the file size, stay zero.
inline std::string PictureHeader(int32_t w, int32_t h, int kind) {
  std::string s(54, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Put32(s, 10, 54);
  Put32(s, 14, 40);
  Put32(s, 18, static_cast<uint32_t>(w));
  Put32(s, 22, static_cast<uint32_t>(h));
  s[26] = 1;
  s[28] = static_cast<char>(kind);
  return s;
}

// A plain 24-bit picture stored top-down; `rgb(x, y)` gives 0xRRGGBB.
template <typename F>
std::string Picture24(int32_t w, int32_t h, F rgb) {
  // In a BMP a negative height marks the first stored row as the top one.
  std::string s = PictureHeader(w, -h, 24);
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
  const int32_t row = (w * 3 + 3) & ~3;
  std::string pixels(static_cast<size_t>(row) * h, '\0');
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = rgb(x, y);
      char* p = &pixels[static_cast<size_t>(y) * row + x * 3];
      p[0] = static_cast<char>(c);
      p[1] = static_cast<char>(c >> 8);
      p[2] = static_cast<char>(c >> 16);
    }
  return s + pixels;
}
inline std::string Solid24(int32_t w, int32_t h, uint32_t rgb) {
  return Picture24(w, h, [rgb](int32_t, int32_t) { return rgb; });
}

// An opaque alpha-run picture (kind 32); `rgb(x, y)` gives 0xRRGGBB.
template <typename F>
std::string PictureRun32(int32_t w, int32_t h, F rgb) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(w) * h * 3);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = rgb(x, y);
      bytes += static_cast<char>(c);
      bytes += static_cast<char>(c >> 8);
      bytes += static_cast<char>(c >> 16);
    }
  std::string out = PictureHeader(w, h, 32);
  // Each run is the alpha 255, a length byte and that many colour bytes. The length counts bytes,
  // not pixels, so a full run holds 85 pixels; a 10 x 10 picture has 300 bytes, split into 255 and
  // 45.
  for (size_t at = 0; at < bytes.size(); at += 255) {
    const size_t n = std::min<size_t>(255, bytes.size() - at);
    out += static_cast<char>(255);
    out += static_cast<char>(n);
    out.append(bytes, at, n);
  }
  return out;
}

}  // namespace nem::test
