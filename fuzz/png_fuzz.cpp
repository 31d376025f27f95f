// nemtool's PNG reader on files of any bytes: a picture comes out with as many pixels as its
// size says, and writing it back and reading it again gives the same pixels.
//
// Before decoding, the checksums of the input's chunks are set right: libpng refuses a chunk
// whose checksum is wrong, and almost every mutation breaks one, so without this the fuzzer
// would never get past the first chunk.
#include <array>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "graphics/image_png.h"

namespace {

using nem::fuzz::Check;

uint32_t Crc32(const uint8_t* p, size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Rewrites the checksum of every whole chunk after the 8-byte signature.
void FixChecksums(std::vector<uint8_t>& png) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t length =
        static_cast<uint32_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (length > png.size() - at - 12) break;
    const uint32_t crc = Crc32(png.data() + at + 4, length + 4);
    uint8_t* out = png.data() + at + 8 + length;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  FixChecksums(file);
  auto picture = nem::DecodePng(file);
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
