// The thumbnail a saved game keeps beside its slot file: the game's picture reduced to
// 560 x 315 pixels. Quick save and the save screen make it the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/buffer.h"

namespace nem {

inline constexpr int kThumbnailWidth = 560;
inline constexpr int kThumbnailHeight = 315;

// `src` scaled into the whole of `dst`: by the 2 x 2 or 4 x 4 mean when the reduction is exactly
// 2:1 or 4:1 both ways, else by the nearest sample.
void ReduceToThumbnail(const CBuffer& src, CBuffer& dst);

// The pixels of a thumbnail-sized buffer, rows top down.
std::vector<uint32_t> ThumbnailPixels(const CBuffer& thumbnail);

}  // namespace nem
