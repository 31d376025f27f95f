/*
 * Turns 32-bit pictures into the file kinds that image_format.cpp reads back. The writers of whole
 * files build a byte vector in file order: Header lays down the fixed fields, then any palette,
 * offsets or table follow, then the pixel data, and Finish fills in the sizes. The 8-bit picture
 * kinds go through Palettise first, and the compressed kinds share RunEmitter, which merges
 * neighbouring bytes into runs.
 */
#include "graphics/image_encode.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace nem {

namespace {

// Writes little-endian over bytes that must already exist, whereas Append16 and Append32 grow the
// vector.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Append16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Append32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The 54 header bytes; the file size is filled in by Finish.
std::vector<uint8_t> Header(uint32_t data_offset, int32_t width, int32_t height, uint8_t kind,
                            uint32_t colours_used) {
  std::vector<uint8_t> out(kBmpHeaderSize, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 10, data_offset);
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<uint32_t>(width));
  Put32(out, 22, static_cast<uint32_t>(height));
  Put16(out, 26, 1);
  Put16(out, 28, kind);
  Put32(out, 38, 2835);  // 72 dots per inch
  Put32(out, 42, 2835);
  Put32(out, 46, colours_used);
  return out;
}

// Must come after the last append, as both sizes are taken from the vector's length. The count at
// 34 is what lies beyond the data offset stored at 10; the min gives 0 instead of wrapping when
// that offset exceeds the length.
void Finish(std::vector<uint8_t>& out) {
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  uint32_t data_offset = ReadLe32(out.data() + 10);
  Put32(out, 34, static_cast<uint32_t>(out.size() - std::min<size_t>(data_offset, out.size())));
}

// Pairs of the alpha-run codings: zero runs, literal runs and single bytes with their alpha.
class RunEmitter {
 public:
  // Each pair is a code and a second byte: code 0 with a count of zeros, code 255 with a count of
  // the literals that follow, or any other code as the alpha of the one value beside it. Calls of
  // the same sort extend the open run.
  explicit RunEmitter(std::vector<uint8_t>& out) : out_(out) {}
  void Zero() {
    // A count is one byte, so the 256th zero opens another run: 300 zeros become 0, 255, 0, 45.
    if (open_ == kZeros && out_[count_at_] < 255) {
      ++out_[count_at_];
      return;
    }
    Open(0, kZeros);
  }
  void Literal(uint8_t v) {
    if (open_ != kLiterals || out_[count_at_] == 255)
      Open(255, kLiterals);
    else
      ++out_[count_at_];
    out_.push_back(v);
  }
  void Single(uint8_t alpha, uint8_t v) {
    out_.push_back(alpha);
    out_.push_back(v);
    // A single ends the run before it. Were that run left open, a later literal would raise its
    // count while its value landed behind this pair, and the decoder would read the pair as
    // literals.
    open_ = kNone;
  }
  bool in_zeros() const { return open_ == kZeros; }

 private:
  enum Open { kNone, kZeros, kLiterals };
  void Open(uint8_t code, enum Open kind) {
    out_.push_back(code);
    out_.push_back(1);
    // An index rather than a pointer, because later push_back calls can move the buffer.
    count_at_ = out_.size() - 1;
    open_ = kind;
  }
  std::vector<uint8_t>& out_;
  enum Open open_ = kNone;
  size_t count_at_ = 0;
};

std::vector<uint8_t> PlainRows(const Bitmap32& picture, bool top_down, size_t bytes_per_pixel,
                               const uint8_t* indices) {
  const size_t row_bytes = picture.width * bytes_per_pixel;
  // Rows are padded with zeros to a multiple of 4: five 24-bit pixels take 15 bytes and are stored
  // in 16.
  const size_t stride = (row_bytes + 3) & ~size_t{3};
  std::vector<uint8_t> rows(stride * picture.height, 0);
  for (int32_t i = 0; i < picture.height; ++i) {
    // Bottom-up files hold the last row first, so with height 10 picture row 0 goes to stored row
    // 9.
    int32_t stored = top_down ? i : picture.height - 1 - i;
    uint8_t* dst = rows.data() + stride * stored;
    for (int32_t x = 0; x < picture.width; ++x) {
      size_t at = static_cast<size_t>(i) * picture.width + x;
      if (bytes_per_pixel == 1) {
        dst[x] = indices[at];
      } else {
        uint32_t p = picture.pixels[at];
        dst[3 * x] = static_cast<uint8_t>(p);
        dst[3 * x + 1] = static_cast<uint8_t>(p >> 8);
        dst[3 * x + 2] = static_cast<uint8_t>(p >> 16);
      }
    }
  }
  return rows;
}

Result<void> CheckFrameSize(const Bitmap32& picture, int32_t width, int32_t height, const std::string& what) {
  if (picture.width != width || picture.height != height)
    return Fail(what + " is " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                ", expected " + std::to_string(width) + "x" + std::to_string(height));
  return {};
}

// Header, group and frame counts, frame offsets and table of the multi-frame kinds; the frame
// data blocks follow in order.
std::vector<uint8_t> MultiFrameFile(uint8_t kind, int32_t width, int32_t height, uint16_t groups,
                                    const std::vector<uint8_t>& table,
                                    const std::vector<std::vector<uint8_t>>& blocks) {
  // Offsets count from the start of the file. The first block follows the extended header, 4
  // offset bytes per block and the table; the same value becomes the header's data offset.
  uint32_t first = static_cast<uint32_t>(kMultiHeaderSize + 4 * blocks.size() + table.size());
  std::vector<uint8_t> out = Header(first, width, -height, kind, 0);
  // These fields fill bytes 54 to 65 and their order is fixed: ParsePicture looks for the group
  // count at 56, the frame count at 58 and the table size at 62.
  Append16(out, 0);
  Append16(out, groups);
  Append16(out, static_cast<uint32_t>(blocks.size()));
  Append16(out, 0);
  Append32(out, static_cast<uint32_t>(table.size()));
  uint32_t offset = first;
  for (const auto& block : blocks) {
    Append32(out, offset);
    offset += static_cast<uint32_t>(block.size());
  }
  out.insert(out.end(), table.begin(), table.end());
  for (const auto& block : blocks) out.insert(out.end(), block.begin(), block.end());
  Finish(out);
  return out;
}

Result<void> CheckRecords(const std::vector<AnimRecordSpec>& records, size_t frames) {
  for (size_t g = 0; g < records.size(); ++g)
    for (uint16_t e : records[g].entries)
      if (e >= frames)
        return Fail("animation record " + std::to_string(g) + " names frame " + std::to_string(e) + " of " +
                    std::to_string(frames));
  return {};
}

}  // namespace

// A record takes 4 bytes plus 2 per entry, so three entries make 10 bytes. The reader finds the
// next record only through the entry count.
std::vector<uint8_t> EncodeAnimTable(const std::vector<AnimRecordSpec>& records) {
  std::vector<uint8_t> out;
  for (const auto& r : records) {
    out.push_back(0);
    out.push_back(r.mode);
    Append16(out, static_cast<uint32_t>(r.entries.size()));
    for (uint16_t e : r.entries) Append16(out, e);
  }
  return out;
}

// Works on colour bytes, three per pixel with blue first, while the alpha travels in the pair
// codes. The decoder takes a pixel's alpha from the code that carries its red byte. A lone pixel
// 0x80030201 becomes 255, 2, 1, 2 and then 128, 3.
std::vector<uint8_t> EncodeAlphaRun(std::span<const uint32_t> pixels) {
  std::vector<uint8_t> out;
  RunEmitter emit(out);
  for (uint32_t p : pixels) {
    uint8_t b = static_cast<uint8_t>(p), g = static_cast<uint8_t>(p >> 8), r = static_cast<uint8_t>(p >> 16);
    uint8_t a = static_cast<uint8_t>(p >> 24);
    if (a == 0) {
      for (int i = 0; i < 3; ++i) emit.Zero();
    } else if (a == 255) {
      emit.Literal(b);
      emit.Literal(g);
      emit.Literal(r);
    } else {
      // Blue and green complete no pixel, so any run may carry them; red sets the alpha.
      for (uint8_t v : {b, g}) {
        // Inside an open zero run a zero costs no extra byte until the count is full. Otherwise it
        // goes in as a literal, one byte in an open literal run where a new zero run would take
        // two.
        if (v == 0 && emit.in_zeros())
          emit.Zero();
        else
          emit.Literal(v);
      }
      emit.Single(a, r);
    }
  }
  return out;
}

// The same pairs as in EncodeAlphaRun, but counted in pixels. alpha must be as long as indices,
// since it is read at each position of indices.
std::vector<uint8_t> EncodePaletteRun(std::span<const uint8_t> indices, std::span<const uint8_t> alpha) {
  std::vector<uint8_t> out;
  RunEmitter emit(out);
  for (size_t i = 0; i < indices.size(); ++i) {
    if (alpha[i] == 0)
      emit.Zero();
    else if (alpha[i] == 255)
      emit.Literal(indices[i]);
    else
      emit.Single(alpha[i], indices[i]);
  }
  return out;
}

// The first pass collects the distinct colours and decides between the identity grey ramp and a
// built palette; the second gives each pixel its index. Alpha is kept apart, so one colour at two
// alphas takes one entry.
Result<Palettised> Palettise(const Bitmap32& picture) {
  Palettised out;
  const size_t count = picture.pixels.size();
  out.indices.resize(count);
  out.alpha.resize(count);
  bool transparent = false, grey = true;
  std::map<uint32_t, uint8_t> colours;  // 0x00RRGGBB -> index
  for (uint32_t p : picture.pixels) {
    if ((p >> 24) == 0) {
      transparent = true;
      continue;
    }
    uint32_t rgb = p & 0xFFFFFF;
    grey = grey && (rgb & 0xFF) == ((rgb >> 8) & 0xFF) && (rgb & 0xFF) == (rgb >> 16);
    colours.emplace(rgb, 0);
  }
  // Transparency rules out the identity ramp, because index 0 is then reserved and cannot also
  // stand for grey level 0.
  const bool identity = grey && !transparent;
  if (!identity) {
    size_t limit = transparent ? 255 : 256;
    if (colours.size() > limit)
      return Fail("the picture has " + std::to_string(colours.size()) + " colours" +
                  (transparent ? " besides transparent" : "") + "; at most " + std::to_string(limit) +
                  " fit a palette");
    // Index 0 stays black and unused unless all 256 entries are needed, so that no colour of an
    // opaque picture becomes the transparent index by accident.
    unsigned next = colours.size() <= 255 ? 1 : 0;
    // The map runs in ascending RGB order, so the numbering does not depend on where colours
    // appear. With only blue 0x0000FF and red 0xFF0000, blue gets 1 and red 2.
    for (auto& [rgb, index] : colours) {
      index = static_cast<uint8_t>(next++);
      // The low three bytes of a little-endian value are blue, green, red, the order of a palette
      // entry; its fourth byte stays 0.
      std::memcpy(out.palette.data() + 4 * index, &rgb, 3);
    }
  } else {
    for (unsigned i = 0; i < 256; ++i) std::memset(out.palette.data() + 4 * i, static_cast<int>(i), 3);
  }
  for (size_t i = 0; i < count; ++i) {
    uint32_t p = picture.pixels[i];
    out.alpha[i] = static_cast<uint8_t>(p >> 24);
    if (out.alpha[i] == 0)
      out.indices[i] = 0;
    else
      out.indices[i] = identity ? static_cast<uint8_t>(p) : colours[p & 0xFFFFFF];
  }
  return out;
}

std::vector<uint8_t> EncodePlain24(const Bitmap32& picture, bool top_down) {
  // The sign of the height and the row order of PlainRows must agree, so both follow top_down.
  std::vector<uint8_t> out =
      Header(kBmpHeaderSize, picture.width, top_down ? -picture.height : picture.height, kKindPlain24, 0);
  auto rows = PlainRows(picture, top_down, 3, nullptr);
  out.insert(out.end(), rows.begin(), rows.end());
  Finish(out);
  return out;
}

// The alpha from Palettise is not written, so a transparent pixel reads back as opaque black
// through palette entry 0.
Result<std::vector<uint8_t>> EncodePlain8(const Bitmap32& picture, bool top_down) {
  auto pal = Palettise(picture);
  if (!pal) return Fail(pal.error());
  std::vector<uint8_t> out = Header(kBmpHeaderSize + kPaletteBytes, picture.width,
                                    top_down ? -picture.height : picture.height, kKindPlain8, 256);
  out.insert(out.end(), pal->palette.begin(), pal->palette.end());
  auto rows = PlainRows(picture, top_down, 1, pal->indices.data());
  out.insert(out.end(), rows.begin(), rows.end());
  Finish(out);
  return out;
}

// Runs go from the top row down, hence the negative height, and have no row padding: a run may
// cross from one row into the next.
std::vector<uint8_t> EncodeRun32(const Bitmap32& picture) {
  std::vector<uint8_t> out = Header(kBmpHeaderSize, picture.width, -picture.height, kKindRun32, 0);
  auto stream = EncodeAlphaRun(picture.pixels);
  out.insert(out.end(), stream.begin(), stream.end());
  Finish(out);
  return out;
}

Result<std::vector<uint8_t>> EncodeRun8(const Bitmap32& picture) {
  auto pal = Palettise(picture);
  if (!pal) return Fail(pal.error());
  std::vector<uint8_t> out =
      Header(kBmpHeaderSize + kPaletteBytes, picture.width, -picture.height, kKindRun8, 256);
  out.insert(out.end(), pal->palette.begin(), pal->palette.end());
  auto stream = EncodePaletteRun(pal->indices, pal->alpha);
  out.insert(out.end(), stream.begin(), stream.end());
  Finish(out);
  return out;
}

Result<std::vector<uint8_t>> EncodeFrames(uint8_t kind, const std::vector<Bitmap32>& frames,
                                          const std::vector<AnimRecordSpec>& records) {
  if (kind != kKindOpaqueBase && kind != kKindFrames) return Fail("frames are encoded as kind 1 or 3");
  // Frame and record counts are stored in 16-bit fields, hence the limit of 65535.
  if (frames.empty() || frames.size() > 0xFFFF) return Fail("between 1 and 65535 frames are needed");
  if (records.size() > 0xFFFF) return Fail("too many animation records");
  if (auto ok = CheckRecords(records, frames.size()); !ok) return Fail(ok.error());
  const int32_t width = frames[0].width, height = frames[0].height;
  std::vector<std::vector<uint8_t>> blocks;
  for (size_t k = 0; k < frames.size(); ++k) {
    if (auto ok = CheckFrameSize(frames[k], width, height, "frame " + std::to_string(k)); !ok)
      return Fail(ok.error());
    // Raw pixels of three bytes without row padding, which DecodeFrame reads back as opaque. The
    // later frames are alpha runs.
    if (k == 0 && kind == kKindOpaqueBase) {
      std::vector<uint8_t> raw;
      raw.reserve(frames[0].pixels.size() * 3);
      for (uint32_t p : frames[0].pixels)
        for (int i = 0; i < 3; ++i) raw.push_back(static_cast<uint8_t>(p >> (8 * i)));
      blocks.push_back(std::move(raw));
    } else {
      blocks.push_back(EncodeAlphaRun(frames[k].pixels));
    }
  }
  return MultiFrameFile(kind, width, height, static_cast<uint16_t>(records.size()), EncodeAnimTable(records),
                        blocks);
}

// Checks each part against the base, counts the groups, and writes each part as a header plus
// alpha-run stream. The records come by value because they may be padded.
Result<std::vector<uint8_t>> EncodeParts(const std::vector<PartSpec>& parts,
                                         std::vector<AnimRecordSpec> records) {
  if (parts.empty()) return Fail("a part animation needs its base picture");
  if (parts.size() > 0xFFFF) return Fail("too many parts");
  const Bitmap32& base = parts[0].picture;
  if (parts[0].x != 0 || parts[0].y != 0) return Fail("the base picture (part 0) must lie at 0, 0");
  std::vector<std::vector<uint8_t>> blocks;
  size_t groups = 0;
  int previous = -1;
  for (size_t k = 0; k < parts.size(); ++k) {
    const PartSpec& p = parts[k];
    if (p.picture.pixels.size() != static_cast<size_t>(p.picture.width) * p.picture.height)
      return Fail("part " + std::to_string(k) + " has no pixels of its size");
    // Summed in 64 bits, so a huge x or y cannot overflow and seem to lie inside.
    if (p.x < 0 || p.y < 0 || static_cast<int64_t>(p.x) + p.picture.width > base.width ||
        static_cast<int64_t>(p.y) + p.picture.height > base.height)
      return Fail("part " + std::to_string(k) + " lies outside the base picture");
    // Only a change from the part before counts: group bytes 1, 1, 2, 1 form three groups.
    if (p.group_byte != previous) ++groups;
    previous = p.group_byte;
    std::vector<uint8_t> block(kPartHeaderSize, 0);
    Put32(block, 0, static_cast<uint32_t>(p.x));
    Put32(block, 4, static_cast<uint32_t>(p.y));
    Put32(block, 8, static_cast<uint32_t>(p.picture.width));
    Put32(block, 12, static_cast<uint32_t>(p.picture.height));
    block[16] = p.group_byte;
    auto stream = EncodeAlphaRun(p.picture.pixels);
    block.insert(block.end(), stream.begin(), stream.end());
    blocks.push_back(std::move(block));
  }
  if (records.size() > 0xFFFF) return Fail("too many animation records");
  // The file has one group count for both the table and the parts, and ParseParts refuses parts
  // that form more groups than it says.
  if (records.size() < groups) records.resize(groups);
  if (auto ok = CheckRecords(records, blocks.size()); !ok) return Fail(ok.error());
  return MultiFrameFile(kKindParts, base.width, base.height, static_cast<uint16_t>(records.size()),
                        EncodeAnimTable(records), blocks);
}

// The values follow the header directly, with no palette and no row padding, which is where
// CopyMaskValues picks them up.
std::vector<uint8_t> EncodeMask(int32_t width, int32_t height, std::span<const uint8_t> values) {
  std::vector<uint8_t> out = Header(kBmpHeaderSize, width, -height, kKindPlain8, 0);
  out.insert(out.end(), values.begin(), values.end());
  Finish(out);
  return out;
}

}  // namespace nem
