// The nine colour filters of the `mono` command. Each rewrites the blue, green and red bytes of
// 32-bit pixels (bytes blue, green, red, alpha) in place; alpha is kept.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nem {

// Mode 0 (off) changes nothing; 1 grey, 2 sepia, 3 red cast, 4 blue cast, 5 negative, 6 dusk,
// 7 green cast, 8 red night; 9 and above are grey like 1.
uint32_t FilterPixel(int32_t mode, uint32_t pixel);
void ApplyColourFilter(int32_t mode, uint32_t* pixels, size_t count);

}  // namespace nem
