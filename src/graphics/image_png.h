// PNG in memory <-> 32-bit pictures, for the picture tools, screenshots of tests and golden
// pictures. Files are read and written by the caller.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/image_format.h"
#include "platform/result.h"

namespace nem {

// Any PNG, turned into blue, green, red, alpha. A PNG of more than `max_pixels` pixels (or a
// side over 32767) is refused from its header, before its pixels are allocated.
Result<Bitmap32> DecodePng(std::span<const uint8_t> bytes, uint64_t max_pixels = UINT64_MAX);
// An RGBA PNG of the picture.
Result<std::vector<uint8_t>> EncodePng(const Bitmap32& picture);

}  // namespace nem
