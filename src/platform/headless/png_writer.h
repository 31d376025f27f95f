// PNG files of pictures (8-bit RGB or RGBA).
#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"

namespace nem::platform::headless {

// Writes `pixels` (width x height, 4 bytes a pixel in the order blue, green, red, alpha, rows top
// to bottom, `stride` pixels a row) as RGB, or as RGBA when `with_alpha`.
Result<bool> WritePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                      int32_t stride, bool with_alpha);

}  // namespace nem::platform::headless
