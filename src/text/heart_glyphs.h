// The two picture glyphs: 88 x 88 grey-scale pictures (one byte a pixel, rows top down) made by
// the program itself. "@0" (and '@' with any byte but '1') shows the heart, "@1" two small hearts.
#pragma once

#include <array>
#include <cstdint>

namespace nem {

inline constexpr int kHeartSize = 88;
using HeartPicture = std::array<uint8_t, kHeartSize * kHeartSize>;

// Values are 0 outside and 2 ... 255 inside: halving a value that is not 0 never gives 0.
HeartPicture MakeHeart();
HeartPicture MakeTwoHearts();

}  // namespace nem
