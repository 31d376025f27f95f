// One decoded picture with its placement, frames, name and animation tables: the record behind
// sprites, window and button pictures and rule images. The picture loader fills the picture
// fields; the drawing fields belong to the scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nem {

// Animation state of one group of a part animation (kind 2).
struct GroupRecord {
  uint16_t count = 0;     // entries of the group's animation record
  uint16_t position = 0;  // index into those entries
  int32_t enabled = 0;    // 1: the group animates
  uint16_t wait = 0;      // random-blink countdown
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// Size of one part of a part animation (kind 2).
struct PartSize {
  int32_t width = 0, height = 0;
};

struct ImageRecord {
  // ---- placement and drawing ----
  int16_t x = 0, y = 0;
  int16_t width = 0;
  int16_t height = 0;  // whole strip, or one frame for kinds 1 and 3
  int8_t strip = 0;    // extra frames stacked in a still picture
  int8_t kind = 0;     // 1, 2, 3, 8, 24, 32, or -8 for the palettised alpha-run kind
  int8_t blend = 0;
  int8_t frame = 0;
  int8_t layer = 0;
  int8_t anchor = 0;

  // ---- picture ----
  std::vector<uint8_t> palette;     // 1024 bytes once needed
  std::vector<uint32_t> pixels;     // BGRA: kinds 1, 2, 3, 24, 32 (and 8 expanded); F frames for 1 and 3
  std::vector<uint8_t> indices;     // kinds 8 and -8: one index per pixel; unknown kinds: the file's size
  std::vector<uint8_t> alpha;       // kinds 8 and -8: one alpha per pixel
  std::string name;                 // at most 31 bytes; empty: the record holds no picture
  std::vector<uint8_t> anim_table;  // the file's animation table
  uint16_t frame_count = 0;         // F
  uint16_t group_count = 0;         // G
  uint16_t pattern = 0;             // selected animation record (kinds 1 and 3)
  uint16_t position = 0;            // index into the selected record's entries
  std::vector<GroupRecord> groups;  // kind 2: G records
  std::vector<std::vector<uint32_t>> parts;  // kind 2: F parts, then G - 1 restore patches
  // kind 2: the size of each of the F parts. A part it does not list (a record built by hand)
  // has its group's rectangle, or the picture's size in group 0; the patches always do.
  std::vector<PartSize> part_sizes;

  bool HasPicture() const { return !name.empty(); }
};

}  // namespace nem
