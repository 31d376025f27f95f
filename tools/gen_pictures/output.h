// Writing the generated pictures: PNG files (RGB, RGBA or grey) and the description files that
// tie the frames or parts of an animated picture together for the encoder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"
#include "platform/result.h"

namespace nem::gen {

enum class PngFormat { kRgb, kRgba, kGrey };

// Quantises the canvas to 8 bits per channel (with a faint fixed dither against banding on
// opaque pictures) and writes it. Fully transparent pixels are written black. Grey takes the
// red channel.
Result<void> WritePng(const std::filesystem::path& path, const Canvas& c, PngFormat format,
                      uint32_t dither_seed = 0);

// One animation record: its mode (1 blink, 2 lip sync, anything else a loop) and entries.
struct AnimRecord {
  int mode = 0;
  std::vector<int> entries;
};

// Frames of a kind-1 or kind-3 picture, in order, and its patterns.
struct FrameSet {
  int kind = 3;
  std::vector<std::string> frames;  // PNG file names beside the description
  std::vector<AnimRecord> anims;
};

// Parts of a kind-2 picture: part 0 is the base (whole picture), each later part lies at x, y
// inside it; consecutive parts with the same group byte form a group.
struct PartSet {
  struct Part {
    std::string png;
    int x = 0, y = 0, group = 0;
  };
  std::vector<Part> parts;
  std::vector<AnimRecord> anims;
};

Result<void> WriteDescription(const std::filesystem::path& path, const FrameSet& set);
Result<void> WriteDescription(const std::filesystem::path& path, const PartSet& set);

}  // namespace nem::gen
