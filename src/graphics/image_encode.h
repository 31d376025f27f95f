// Writers of every picture kind, for the picture tool and the demo game's generators. Each
// output reads back through the decoders of image_format.h to the pixels given, with two rules
// of the codings: a fully transparent pixel is stored as transparent black, and the plain 8-bit
// kind keeps no alpha.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/image_format.h"
#include "platform/result.h"

namespace nem {

// One record of an animation table.
struct AnimRecordSpec {
  uint8_t mode = 0;  // 1 random blink, 2 lip sync, other: loop
  std::vector<uint16_t> entries;
};

// One partial picture of a part animation (kind 2), placed at x, y inside the base picture.
// Consecutive parts with the same group byte form one group.
struct PartSpec {
  int32_t x = 0, y = 0;
  uint8_t group_byte = 1;
  Bitmap32 picture;
};

// How a pixel comes back from the alpha-run codings (transparent pixels become transparent black).
inline uint32_t RunCodedPixel(uint32_t pixel) {
  return (pixel >> 24) == 0 ? 0u : pixel;
}

std::vector<uint8_t> EncodeAnimTable(const std::vector<AnimRecordSpec>& records);
// Alpha-run stream of width x height x 3 colour bytes.
std::vector<uint8_t> EncodeAlphaRun(std::span<const uint32_t> pixels);
// Palette alpha-run stream; pixels with alpha 0 are stored as index 0.
std::vector<uint8_t> EncodePaletteRun(std::span<const uint8_t> indices, std::span<const uint8_t> alpha);

// A palette of at most 256 colours for the picture: index 0 is reserved for transparent pixels
// when there are any; a grey picture without transparency maps each grey level to itself (rule
// images). More than 256 colours is an error.
struct Palettised {
  std::array<uint8_t, kPaletteBytes> palette{};
  std::vector<uint8_t> indices;
  std::vector<uint8_t> alpha;
};
Result<Palettised> Palettise(const Bitmap32& picture);

std::vector<uint8_t> EncodePlain24(const Bitmap32& picture, bool top_down = false);
Result<std::vector<uint8_t>> EncodePlain8(const Bitmap32& picture, bool top_down = false);
std::vector<uint8_t> EncodeRun32(const Bitmap32& picture);
Result<std::vector<uint8_t>> EncodeRun8(const Bitmap32& picture);
// Kinds 1 and 3: every frame the same size. Kind 1 stores frame 0 raw (its alpha is dropped).
Result<std::vector<uint8_t>> EncodeFrames(uint8_t kind, const std::vector<Bitmap32>& frames,
                                          const std::vector<AnimRecordSpec>& records);
// Kind 2: parts[0] is the base picture (placed at 0, 0; its size is the picture's). The group
// count is the larger of the groups the parts form and the number of animation records; missing
// records are written empty.
Result<std::vector<uint8_t>> EncodeParts(const std::vector<PartSpec>& parts,
                                         std::vector<AnimRecordSpec> records);
// A .msk file: the 54-byte header and one mask value per pixel.
std::vector<uint8_t> EncodeMask(int32_t width, int32_t height, std::span<const uint8_t> values);

}  // namespace nem
