// Picture files (.bmp, .abm, unpacked .cmp, .msk): the header, the multi-frame layout, the
// alpha-run codings and the decoders from file bytes to pixels. Everything here is a pure
// function of the bytes it is given, so it can be tested and fuzzed without an engine.
//
// Pixels are 32-bit words whose bytes are blue, green, red, alpha (0xAARRGGBB read as a
// little-endian word); rows run top to bottom without padding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/result.h"

namespace nem {

// Each of the two shared decoding buffers: 64 screens of 1280 x 720 x 4 plus 2048 bytes. No
// picture file and no unpacked .cmp may be larger.
inline constexpr size_t kSharedBufferSize = 64ull * 1280 * 720 * 4 + 2048;
// Largest decoded picture (all frames or parts together) we agree to build.
inline constexpr uint64_t kMaxDecodedBytes = kSharedBufferSize;

inline constexpr size_t kBmpHeaderSize = 54;    // file header + information header
inline constexpr size_t kPaletteBytes = 1024;   // 256 x (blue, green, red, reserved)
inline constexpr size_t kMultiHeaderSize = 66;  // up to the frame offsets of kinds 1, 2, 3
inline constexpr size_t kPartHeaderSize = 17;   // x, y, width, height, group byte

// The picture kind is the low byte of the header's bit count.
enum PictureKind : uint8_t {
  kKindOpaqueBase = 1,  // frame 0 raw, further frames alpha-run
  kKindParts = 2,       // base picture and grouped parts
  kKindFrames = 3,      // every frame alpha-run
  kKindPlain8 = 8,      // palettised BMP
  kKindPlain24 = 24,    // 24-bit BMP
  kKindRun32 = 32,      // one alpha-run picture
  kKindRun8 = 0xF8,     // palettised alpha-run picture
};

bool IsKnownKind(uint8_t kind);
bool IsMultiFrameKind(uint8_t kind);

inline uint16_t ReadLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

struct PictureHeader {
  uint32_t data_offset = 0;
  int32_t width = 0;
  int32_t height = 0;  // absolute value; one frame for the multi-frame kinds
  bool bottom_up = false;
  uint8_t kind = 0;
};

// Reads the 54 header bytes. Only the size fields are checked (1 ... 32767 each, as the
// picture record stores them in 16 bits).
Result<PictureHeader> ReadPictureHeader(std::span<const uint8_t> file);

struct PartInfo {
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint16_t group = 0;        // group number (0 for the base)
  size_t stream_offset = 0;  // start of the part's alpha-run stream in the file
};

struct GroupRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const GroupRect&) const = default;
};

// One record of the animation table, checked against the table's bounds.
struct AnimRecord {
  uint8_t mode = 0;                  // 1 random blink, 2 lip sync, other: loop
  std::span<const uint8_t> entries;  // count x 2 bytes
  uint16_t count() const { return static_cast<uint16_t>(entries.size() / 2); }
  uint16_t entry(size_t i) const { return ReadLe16(entries.data() + 2 * i); }
};

// A picture file whose every offset, count, rectangle and stream has been checked: decoding
// it afterwards cannot fail and stays inside the file and the output.
struct PictureLayout {
  PictureHeader header;
  uint16_t frames = 1;                  // F (parts for kind 2)
  uint16_t groups = 0;                  // G
  std::vector<uint32_t> frame_offsets;  // kinds 1, 2, 3
  std::span<const uint8_t> anim_table;
  std::vector<AnimRecord> anim_records;  // G records
  std::vector<PartInfo> parts;           // kind 2
  std::vector<GroupRect> group_rects;    // kind 2: G entries (groups without parts stay empty)
  size_t PixelCount() const { return static_cast<size_t>(header.width) * static_cast<size_t>(header.height); }
};

// Checks the whole file. A kind that is none of the known ones is not an error: the layout
// then carries the header only and nothing is decoded.
Result<PictureLayout> ParsePicture(std::span<const uint8_t> file);

// The palette of kinds 8 and 0xF8. Entries the file does not hold are zero.
std::array<uint8_t, kPaletteBytes> ReadPalette(std::span<const uint8_t> file);

// ---- alpha-run codings -------------------------------------------------------------------------
// `count` is the number of colour bytes (3 per pixel) or, for the palette coding, of pixels.
// Returns the number of stream bytes the coding uses; an error when the stream ends first.
Result<size_t> MeasureAlphaRun(std::span<const uint8_t> stream, uint64_t count);
// Decodes `pixels` pixels into `out`. A stream that ends early leaves the rest of `out` as it was.
void DecodeAlphaRun(std::span<const uint8_t> stream, uint32_t* out, size_t pixels);
void DecodePaletteRun(std::span<const uint8_t> stream, uint8_t* indices, uint8_t* alpha, size_t pixels);
void DecodePaletteRunBgra(std::span<const uint8_t> stream, const uint8_t* palette, uint32_t* out,
                          size_t pixels);

// ---- decoders over a checked layout --------------------------------------------------------------
// Outputs are width x height (one frame), top-down.
void DecodePlain24(const PictureLayout& layout, std::span<const uint8_t> file, uint32_t* out);
void DecodePlain8(const PictureLayout& layout, std::span<const uint8_t> file, uint8_t* out);
void DecodePlain8Bgra(const PictureLayout& layout, std::span<const uint8_t> file, const uint8_t* palette,
                      uint32_t* out);
// Row `row` (counted from the top) of a plain 8-bit picture.
const uint8_t* Plain8Row(const PictureLayout& layout, std::span<const uint8_t> file, int32_t row);
// A plain 8-bit picture stretched to the 1280 x 720 plane of a rule image by nearest-neighbour
// sampling (output column j takes source column j x width / 1280 rounded, row i likewise).
inline constexpr int32_t kRuleImageWidth = 1280, kRuleImageHeight = 720;
void StretchToRule(const PictureLayout& layout, std::span<const uint8_t> file, uint8_t* out);
// Frame k of kinds 1 and 3.
void DecodeFrame(const PictureLayout& layout, std::span<const uint8_t> file, size_t k, uint32_t* out);
// Kind 2: the F part blocks (each part width x part height) followed by the G - 1 restore
// patches, with the group rectangles cleared in the parts listed by animation record 0
// (group 3 is never cleared).
std::vector<std::vector<uint32_t>> BuildPartTable(const PictureLayout& layout, std::span<const uint8_t> file);

// A 32-bit picture of its own (overlay pictures and other single pictures held apart).
struct Bitmap32 {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // width x height
};

// Decodes a kind 32 or kind 0xF8 picture into `pixels` (width x height, already sized by the
// caller to the picture's size or taller). Other kinds leave the pixels unchanged and succeed;
// a damaged file or a picture that does not fit the pixels is an error and changes nothing.
Result<void> DecodeRunPicture(std::span<const uint8_t> file, uint32_t* pixels, int32_t width, int32_t height);

// The values of a .msk file in file order, as many as `dest` holds (the header's own size is not
// read). A file with fewer values fills only the start of `dest`; returns the number copied.
size_t CopyMaskValues(std::span<const uint8_t> file, std::span<uint8_t> dest);

// ---- the whole picture as one value (system screens, tools, fuzzing) ----------------------------
struct DecodedPicture {
  uint8_t kind = 0;
  int32_t width = 0, height = 0;  // height of one frame
  uint16_t frames = 1, groups = 0;
  // width x (frames x height) for kinds 1 and 3, width x height for the single-frame kinds
  // (kinds 8 and 0xF8 expanded through the palette); empty for kind 2 and unknown kinds.
  std::vector<uint32_t> pixels;
  std::vector<std::vector<uint32_t>> parts;  // kind 2: parts and restore patches
  std::vector<PartInfo> part_info;           // kind 2: the parts' rectangles
  std::vector<GroupRect> group_rects;        // kind 2
  std::vector<uint8_t> anim_table;
};

Result<DecodedPicture> DecodePicture(std::span<const uint8_t> file);

}  // namespace nem
