// The decoded picture form of the system screens: one 32-bit picture holding every frame
// stacked top to bottom, or (kind 2) the part table with the group rectangles.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/image_format.h"

namespace nem {

struct AnimBuffer {
  int32_t width = 0;
  int32_t height = 0;            // frames x frame height
  std::vector<uint32_t> pixels;  // BGRA, width x height
  int32_t frame_height = 0;
  uint8_t kind = 0;
  uint16_t frames = 0, groups = 0;
  std::vector<std::vector<uint32_t>> parts;  // kind 2: parts and restore patches
  std::vector<GroupRect> group_rects;        // kind 2
  std::vector<uint8_t> anim_table;
};

}  // namespace nem
