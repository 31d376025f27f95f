/*
 * Checks picture files and decodes them to 32-bit pixels with blue in the lowest byte.
 * ParsePicture comes first: it reads the header, validates offsets, tables and run streams, and
 * returns a layout that partly points into the file. The plain, frame and part decoders then index
 * the file by that layout without testing it again, so they need the same file and a successful
 * parse. DecodePicture does both steps for a whole picture, DecodeRunPicture writes into the
 * caller's buffer, and CopyMaskValues works without a layout.
 */
#include "graphics/image_format.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace nem {

namespace {

// Keeps width x height inside a signed 32-bit number: 32767 x 32767 is 1,073,676,289.
constexpr int32_t kMaxSide = 32767;

// In little-endian memory this is blue, green, red, alpha, the order DecodeAlphaRun relies on when
// it writes single bytes of a pixel.
inline uint32_t Bgra(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(a) << 24;
}

inline int32_t ReadLeS32(const uint8_t* p) {
  return static_cast<int32_t>(ReadLe32(p));
}

uint64_t Stride24(int32_t width) {
  return (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
}
uint64_t Stride8(int32_t width) {
  return (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
}

// Rows of a plain picture: the last row needs no padding after it.
bool PlainRowsFit(const PictureHeader& h, uint64_t stride, uint64_t row_bytes, size_t file_size) {
  // The height is at least 1 here, so the subtraction cannot wrap. A 24-bit picture of 5 x 2 with
  // its data at 54 needs 54 + 16 + 15 = 85 bytes.
  uint64_t need = h.data_offset + stride * static_cast<uint64_t>(h.height - 1) + row_bytes;
  return need <= file_size;
}

std::string Where(const char* what, size_t index) {
  return std::string(what) + " " + std::to_string(index);
}

// Walks one record per group, each found only by the length of the one before: 4 bytes plus 2 per
// entry. Needs groups, frames and anim_table set beforehand.
Result<void> ParseAnimTable(PictureLayout& layout) {
  size_t pos = 0;
  auto table = layout.anim_table;
  layout.anim_records.reserve(layout.groups);
  for (size_t g = 0; g < layout.groups; ++g) {
    if (pos + 4 > table.size())
      return Fail("アニメーション表が途中で終わっています（" + Where("記録", g) + "）");
    AnimRecord record;
    record.mode = table[pos + 1];
    size_t n = ReadLe16(table.data() + pos + 2);
    if (pos + 4 + 2 * n > table.size())
      return Fail("アニメーション表が途中で終わっています（" + Where("記録", g) + "）");
    // A view into the file, not a copy, so the file's bytes must outlive the layout.
    record.entries = table.subspan(pos + 4, 2 * n);
    for (size_t i = 0; i < n; ++i) {
      // BuildPartTable uses these entries as part indices without a further test.
      if (record.entry(i) >= layout.frames)
        return Fail("アニメーション表のフレーム番号 " + std::to_string(record.entry(i)) + " が範囲外です（" +
                    Where("記録", g) + "）");
    }
    layout.anim_records.push_back(record);
    pos += 4 + 2 * n;
  }
  return {};
}

Result<void> ParseFrames(std::span<const uint8_t> file, PictureLayout& layout) {
  const auto& h = layout.header;
  uint64_t frame_pixels = layout.PixelCount();
  if (static_cast<uint64_t>(layout.frames) * frame_pixels * 4 > kMaxDecodedBytes)
    return Fail("画像が大きすぎます");
  for (size_t k = 0; k < layout.frames; ++k) {
    uint64_t offset = layout.frame_offsets[k];
    if (offset > file.size()) return Fail(Where("フレーム", k) + " の位置がファイルの外です");
    if (k == 0 && h.kind == kKindOpaqueBase) {
      if (offset + frame_pixels * 3 > file.size()) return Fail("フレーム 0 がファイルに収まりません");
      continue;
    }
    // Measuring proves that the stream reaches the last colour byte; DecodeAlphaRun would
    // otherwise stop early and leave pixels unwritten.
    auto used = MeasureAlphaRun(file.subspan(offset), frame_pixels * 3);
    if (!used) return Fail(Where("フレーム", k) + "：" + used.error());
  }
  return {};
}

Result<void> ParseParts(std::span<const uint8_t> file, PictureLayout& layout) {
  const auto& h = layout.header;
  // The record's own block, each part, and the restore patches: a group's patch is the size of
  // its last part, so all patches together are no larger than all parts.
  uint64_t total = layout.PixelCount() * 4;
  layout.parts.reserve(layout.frames);
  layout.group_rects.assign(layout.groups, GroupRect{});
  int group = -1;
  int previous_byte = -1;
  for (size_t k = 0; k < layout.frames; ++k) {
    uint64_t offset = layout.frame_offsets[k];
    if (offset + kPartHeaderSize > file.size()) return Fail(Where("パーツ", k) + " の位置がファイルの外です");
    const uint8_t* p = file.data() + offset;
    PartInfo part;
    part.x = ReadLeS32(p);
    part.y = ReadLeS32(p + 4);
    part.width = ReadLeS32(p + 8);
    part.height = ReadLeS32(p + 12);
    uint8_t group_byte = p[16];
    part.stream_offset = offset + kPartHeaderSize;
    // The edges are added in 64 bits, since two large 32-bit values could overflow and seem to
    // fit.
    if (part.width < 0 || part.height < 0 || part.x < 0 || part.y < 0 ||
        static_cast<int64_t>(part.x) + part.width > h.width ||
        static_cast<int64_t>(part.y) + part.height > h.height)
      return Fail(Where("パーツ", k) + " の矩形が画像の外にはみ出しています");
    // BuildPartTable cuts the restore patches out of part 0 with the picture's width as row
    // length, so part 0 must cover the picture exactly.
    if (k == 0 && (part.x != 0 || part.y != 0 || part.width != h.width || part.height != h.height))
      return Fail("パーツ 0 が画像全体ではありません");
    // Bytes 1, 1, 2, 1 give groups 0, 0, 1, 2: a byte that returns after another opens a new
    // group.
    if (group_byte != previous_byte) ++group;
    previous_byte = group_byte;
    if (group >= layout.groups) return Fail("データのグループ数がヘッダーのグループ数を超えています");
    part.group = static_cast<uint16_t>(group);
    // Overwritten by each part of the group, so the last one sets the rectangle.
    layout.group_rects[group] = {part.x, part.y, part.width, part.height};
    uint64_t pixels = static_cast<uint64_t>(part.width) * static_cast<uint64_t>(part.height);
    // Eight bytes per pixel: 4 for the part and 4 for the patch its group may need.
    total += pixels * 8;
    if (total > kMaxDecodedBytes) return Fail("画像が大きすぎます");
    auto used = MeasureAlphaRun(file.subspan(part.stream_offset), pixels * 3);
    if (!used) return Fail(Where("パーツ", k) + "：" + used.error());
    layout.parts.push_back(part);
  }
  return {};
}

}  // namespace

bool IsKnownKind(uint8_t kind) {
  switch (kind) {
    case kKindOpaqueBase:
    case kKindParts:
    case kKindFrames:
    case kKindPlain8:
    case kKindPlain24:
    case kKindRun32:
    case kKindRun8:
      return true;
    default:
      return false;
  }
}

bool IsMultiFrameKind(uint8_t kind) {
  return kind == kKindOpaqueBase || kind == kKindParts || kind == kKindFrames;
}

Result<PictureHeader> ReadPictureHeader(std::span<const uint8_t> file) {
  if (file.size() < kBmpHeaderSize) return Fail("ヘッダーが不完全です");
  PictureHeader h;
  h.data_offset = ReadLe32(file.data() + 10);
  // Held in 64 bits so that negating the lowest 32-bit height cannot overflow.
  int64_t width = ReadLeS32(file.data() + 18);
  int64_t height = ReadLeS32(file.data() + 22);
  h.kind = file[28];
  h.bottom_up = height > 0;
  if (height < 0) height = -height;
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
    return Fail("画像の大きさが不正です（" + std::to_string(width) + "x" + std::to_string(height) + "）");
  h.width = static_cast<int32_t>(width);
  h.height = static_cast<int32_t>(height);
  return h;
}

// Single-picture kinds are settled inside the switch; multi-frame kinds break out of it to the
// extended header, offset list and animation table they share. A kind the switch does not name
// returns without error and with only the header filled in.
Result<PictureLayout> ParsePicture(std::span<const uint8_t> file) {
  auto header = ReadPictureHeader(file);
  if (!header) return Fail(header.error());
  PictureLayout layout;
  layout.header = *header;
  const auto& h = layout.header;
  uint64_t pixels = layout.PixelCount();
  if (IsKnownKind(h.kind) && pixels * 4 > kMaxDecodedBytes) return Fail("画像が大きすぎます");
  switch (h.kind) {
    case kKindPlain24:
      if (!PlainRowsFit(h, Stride24(h.width), static_cast<uint64_t>(h.width) * 3, file.size()))
        return Fail("画素データがファイルに収まりません");
      return layout;
    case kKindPlain8:
      if (!PlainRowsFit(h, Stride8(h.width), static_cast<uint64_t>(h.width), file.size()))
        return Fail("画素データがファイルに収まりません");
      return layout;
    case kKindRun32:
    case kKindRun8: {
      if (h.data_offset > file.size()) return Fail("画素データの位置がファイルの外です");
      // Both kinds use the same pairs, but one unit is a colour byte in the 32-bit kind and a
      // whole pixel in the 8-bit kind.
      auto used = MeasureAlphaRun(file.subspan(h.data_offset), h.kind == kKindRun32 ? pixels * 3 : pixels);
      if (!used) return Fail(used.error());
      return layout;
    }
    case kKindOpaqueBase:
    case kKindParts:
    case kKindFrames:
      break;
    default:
      return layout;  // unknown kind: nothing to decode
  }

  if (file.size() < kMultiHeaderSize) return Fail("アニメーションのヘッダーが不完全です");
  layout.groups = ReadLe16(file.data() + 56);
  layout.frames = ReadLe16(file.data() + 58);
  uint64_t table_size = ReadLe32(file.data() + 62);
  if (layout.frames == 0) return Fail("フレームがありません");
  // The offset list follows the extended header, and the table follows the list. The sums are
  // 64-bit, so a large table size from the file cannot wrap past the tests.
  uint64_t table_start = kMultiHeaderSize + 4ull * layout.frames;
  if (table_start > file.size()) return Fail("フレーム数がファイルに収まりません");
  if (table_start + table_size > file.size()) return Fail("アニメーション表がファイルに収まりません");
  layout.frame_offsets.resize(layout.frames);
  for (size_t k = 0; k < layout.frames; ++k)
    layout.frame_offsets[k] = ReadLe32(file.data() + kMultiHeaderSize + 4 * k);
  layout.anim_table = file.subspan(table_start, table_size);
  if (auto ok = ParseAnimTable(layout); !ok) return Fail(ok.error());
  auto ok = h.kind == kKindParts ? ParseParts(file, layout) : ParseFrames(file, layout);
  if (!ok) return Fail(ok.error());
  return layout;
}

std::array<uint8_t, kPaletteBytes> ReadPalette(std::span<const uint8_t> file) {
  // Starts zeroed, so entries that a short file lacks come out as black.
  std::array<uint8_t, kPaletteBytes> palette{};
  // The palette follows the information header: 54 for the usual 40-byte header; files written
  // with a longer header (108 or 124 bytes) keep it after that one.
  size_t start = kBmpHeaderSize;
  if (file.size() >= kBmpHeaderSize) {
    uint32_t info_size = ReadLe32(file.data() + 14);
    uint32_t data_offset = ReadLe32(file.data() + 10);
    // A header of 108 bytes moves the palette to 14 + 108 = 122. The longer size counts only if
    // the header ends at or before the pixel data; otherwise 54 stands.
    if (info_size > 40 && info_size <= 124 && 14 + info_size <= data_offset) start = 14 + info_size;
  }
  if (start >= file.size()) return palette;
  size_t bytes = std::min(kPaletteBytes, file.size() - start);
  std::memcpy(palette.data(), file.data() + start, bytes);
  return palette;
}

// Walks the pairs without writing and returns the stream bytes used. count is in the kind's units,
// colour bytes or pixels. For 6 units, the pair 0, 3 and the pair 255, 3 with its three literals
// use 7 bytes.
Result<size_t> MeasureAlphaRun(std::span<const uint8_t> stream, uint64_t count) {
  uint64_t done = 0;
  size_t pos = 0;
  while (done < count) {
    if (pos + 2 > stream.size()) return Fail("アルファランのデータが途中で終わっています");
    uint8_t c = stream[pos], n = stream[pos + 1];
    pos += 2;
    if (c == 0) {
      // A run longer than what is left is cut, not refused. A count of 0 adds nothing to done but
      // pos has moved on, so the loop still ends.
      done += std::min<uint64_t>(n, count - done);
    } else if (c == 255) {
      uint64_t k = std::min<uint64_t>(n, count - done);
      if (pos + k > stream.size()) return Fail("アルファランのデータが途中で終わっています");
      pos += k;
      done += k;
    } else {
      ++done;
    }
  }
  return pos;
}

// Works byte by byte where it must, because runs may begin and end inside a pixel. A pixel's alpha
// comes from the pair that carries its red byte. When the stream runs out it stops quietly, and
// the pixels not reached keep what the caller had there.
void DecodeAlphaRun(std::span<const uint8_t> stream, uint32_t* out, size_t pixels) {
  // `p` is the pixel being written, `channel` the next colour byte of it (0 blue ... 2 red).
  uint8_t* p = reinterpret_cast<uint8_t*>(out);
  unsigned channel = 0;
  const uint8_t* s = stream.data();
  const size_t size = stream.size(), total = pixels * 3;
  size_t done = 0, pos = 0;
  while (done < total && pos + 2 <= size) {
    const uint8_t c = s[pos], n = s[pos + 1];
    pos += 2;
    if (c != 0 && c != 255) {
      p[channel] = n;
      if (++channel == 3) {
        p[3] = c;
        p += 4;
        channel = 0;
      }
      ++done;
      continue;
    }
    // A run of zeros (alpha 0) or of literal bytes (alpha 255).
    size_t k = std::min<size_t>(n, total - done);
    // Literals are also limited to the bytes the stream still holds; zeros need none.
    if (c == 255) k = std::min(k, size - pos);
    const uint8_t* src = s + pos;
    done += k;
    if (c == 255) pos += k;
    for (; k > 0 && channel != 0; --k) {  // the rest of a pixel begun before the run
      p[channel] = c ? *src++ : 0;
      if (++channel == 3) {
        p[3] = c;
        p += 4;
        channel = 0;
      }
    }
    // If k is still above 0 here, channel is back at 0, so whole pixels can be written at once.
    if (c == 255) {
      for (; k >= 3; k -= 3, src += 3, p += 4) {
        const uint32_t v = Bgra(src[0], src[1], src[2], 255);
        std::memcpy(p, &v, 4);
      }
    } else {
      // A zero run of 7 that starts on a pixel boundary clears two pixels, alpha included, and
      // leaves 1 for the blue of the next.
      const size_t whole = k / 3;
      std::memset(p, 0, whole * 4);
      p += whole * 4;
      k -= whole * 3;
    }
    // At most two bytes are left, so channel ends at 2 or lower and the alpha waits for the pair
    // that brings red.
    for (; k > 0; --k) p[channel++] = c ? *src++ : 0;  // a pixel the next pair completes
  }
}

// Keeps index and alpha in separate planes of one byte per pixel, with run counts in pixels.
// Pixels beyond the end of a short stream are left untouched.
void DecodePaletteRun(std::span<const uint8_t> stream, uint8_t* indices, uint8_t* alpha, size_t pixels) {
  size_t done = 0, pos = 0;
  while (done < pixels && pos + 2 <= stream.size()) {
    uint8_t c = stream[pos], n = stream[pos + 1];
    pos += 2;
    if (c == 0) {
      size_t k = std::min<size_t>(n, pixels - done);
      std::memset(indices + done, 0, k);
      std::memset(alpha + done, 0, k);
      done += k;
    } else if (c == 255) {
      size_t k = std::min({static_cast<size_t>(n), pixels - done, stream.size() - pos});
      std::memcpy(indices + done, stream.data() + pos, k);
      std::memset(alpha + done, 255, k);
      done += k;
      pos += k;
    } else {
      indices[done] = n;
      alpha[done] = c;
      ++done;
    }
  }
}

void DecodePaletteRunBgra(std::span<const uint8_t> stream, const uint8_t* palette, uint32_t* out,
                          size_t pixels) {
  auto colour = [palette](uint8_t index, uint8_t alpha) {
    const uint8_t* e = palette + 4 * index;
    return Bgra(e[0], e[1], e[2], alpha);
  };
  size_t done = 0, pos = 0;
  // A transparent pixel keeps the colour bytes of palette entry 0, which need not be black.
  const uint32_t transparent = colour(0, 0);
  while (done < pixels && pos + 2 <= stream.size()) {
    uint8_t c = stream[pos], n = stream[pos + 1];
    pos += 2;
    if (c == 0) {
      size_t k = std::min<size_t>(n, pixels - done);
      std::fill_n(out + done, k, transparent);
      done += k;
    } else if (c == 255) {
      size_t k = std::min({static_cast<size_t>(n), pixels - done, stream.size() - pos});
      for (size_t i = 0; i < k; ++i) out[done + i] = colour(stream[pos + i], 255);
      done += k;
      pos += k;
    } else {
      out[done++] = colour(n, c);
    }
  }
}

// Relies on PlainRowsFit having passed: no read is tested here. Output starts at the top row and
// is opaque.
void DecodePlain24(const PictureLayout& layout, std::span<const uint8_t> file, uint32_t* out) {
  const auto& h = layout.header;
  uint64_t stride = Stride24(h.width);
  for (int32_t i = 0; i < h.height; ++i) {
    int32_t row = h.bottom_up ? h.height - 1 - i : i;
    const uint8_t* src = file.data() + h.data_offset + stride * row;
    uint32_t* dst = out + static_cast<size_t>(i) * h.width;
    for (int32_t x = 0; x < h.width; ++x, src += 3) dst[x] = Bgra(src[0], src[1], src[2], 255);
  }
}

// row counts from the top of the picture whichever way the file stores it: in a bottom-up file of
// height 10, row 0 is stored row 9. The pointer leads into the file.
const uint8_t* Plain8Row(const PictureLayout& layout, std::span<const uint8_t> file, int32_t row) {
  const auto& h = layout.header;
  int32_t stored = h.bottom_up ? h.height - 1 - row : row;
  return file.data() + h.data_offset + Stride8(h.width) * stored;
}

void DecodePlain8(const PictureLayout& layout, std::span<const uint8_t> file, uint8_t* out) {
  const auto& h = layout.header;
  for (int32_t i = 0; i < h.height; ++i)
    std::memcpy(out + static_cast<size_t>(i) * h.width, Plain8Row(layout, file, i), h.width);
}

void DecodePlain8Bgra(const PictureLayout& layout, std::span<const uint8_t> file, const uint8_t* palette,
                      uint32_t* out) {
  const auto& h = layout.header;
  for (int32_t i = 0; i < h.height; ++i) {
    const uint8_t* src = Plain8Row(layout, file, i);
    uint32_t* dst = out + static_cast<size_t>(i) * h.width;
    for (int32_t x = 0; x < h.width; ++x) {
      const uint8_t* e = palette + 4 * src[x];
      dst[x] = Bgra(e[0], e[1], e[2], 255);
    }
  }
}

void DecodeFrame(const PictureLayout& layout, std::span<const uint8_t> file, size_t k, uint32_t* out) {
  size_t pixels = layout.PixelCount();
  size_t offset = layout.frame_offsets[k];
  if (k == 0 && layout.header.kind == kKindOpaqueBase) {
    const uint8_t* src = file.data() + offset;
    for (size_t i = 0; i < pixels; ++i, src += 3) out[i] = Bgra(src[0], src[1], src[2], 255);
    return;
  }
  DecodeAlphaRun(file.subspan(offset), out, pixels);
}

// Returns the parts' pictures first, then one restore patch for each group but group 0, so the
// patch of group g is block frames + g - 1. Five parts in 3 groups give 7 blocks, and group 2's
// patch is block 6.
std::vector<std::vector<uint32_t>> BuildPartTable(const PictureLayout& layout,
                                                  std::span<const uint8_t> file) {
  const size_t frames = layout.parts.size();
  const size_t patches = layout.groups > 1 ? layout.groups - 1u : 0u;
  std::vector<std::vector<uint32_t>> blocks(frames + patches);
  for (size_t k = 0; k < frames; ++k) {
    const PartInfo& part = layout.parts[k];
    size_t pixels = static_cast<size_t>(part.width) * part.height;
    blocks[k].assign(pixels, 0);
    DecodeAlphaRun(file.subspan(part.stream_offset), blocks[k].data(), pixels);
  }
  const int32_t width = layout.header.width;
  const auto& base = blocks[0];
  // Restore patches: the base's pixels under each group's rectangle.
  for (size_t g = 1; g < layout.groups; ++g) {
    // The patches must be copied before the clearing below, which would punch holes into the base
    // if record 0 names part 0.
    const GroupRect& r = layout.group_rects[g];
    auto& patch = blocks[frames + g - 1];
    patch.resize(static_cast<size_t>(r.width) * r.height);
    for (int32_t y = 0; y < r.height; ++y)
      std::copy_n(base.data() + static_cast<size_t>(r.y + y) * width + r.x, r.width,
                  patch.data() + static_cast<size_t>(y) * r.width);
  }
  if (layout.groups == 0) return blocks;
  // Clear each animated group's rectangle in the pictures of animation record 0. Group 3 is
  // left as it is.
  const AnimRecord& first = layout.anim_records[0];
  for (size_t g = 1; g < layout.groups; ++g) {
    if (g == 3) continue;
    const GroupRect& r = layout.group_rects[g];
    for (size_t i = 0; i < first.count(); ++i) {
      size_t index = first.entry(i);
      const PartInfo& part = layout.parts[index];
      // The overlap of part and group rectangle in picture coordinates. Subtracting the part's
      // origin then gives the place in its own block: a part at x 100 with an overlap from 120 is
      // cleared from its column 20.
      int32_t left = std::max(r.x, part.x), top = std::max(r.y, part.y);
      int32_t right = std::min(r.x + r.width, part.x + part.width);
      int32_t bottom = std::min(r.y + r.height, part.y + part.height);
      // A part outside the rectangle, or of no width (its pixels are an empty block), has
      // nothing to clear.
      if (right <= left) continue;
      for (int32_t y = top; y < bottom; ++y)
        std::fill_n(blocks[index].data() + static_cast<size_t>(y - part.y) * part.width + (left - part.x),
                    std::max(0, right - left), 0u);
    }
  }
  return blocks;
}

// Nearest-neighbour stretch of a plain 8-bit picture to the rule image's 1280 x 720. Source
// positions are taken in single precision and rounded by adding 0.5 and truncating; the last
// output column and row may round one past the source, which takes the last one instead.
void StretchToRule(const PictureLayout& layout, std::span<const uint8_t> file, uint8_t* out) {
  const int32_t sw = layout.header.width, sh = layout.header.height;
  if (sw == kRuleImageWidth && sh == kRuleImageHeight) {
    for (int32_t i = 0; i < kRuleImageHeight; ++i)
      std::memcpy(out + static_cast<size_t>(i) * kRuleImageWidth, Plain8Row(layout, file, i),
                  kRuleImageWidth);
    return;
  }
  // The column mapping is the same for each row, so it is worked out once. From width 640, column
  // 3 gives 1.5 + 0.5 = 2, and column 1279 gives 639.5 + 0.5 = 640, cut to 639.
  int32_t columns[kRuleImageWidth];
  for (int32_t j = 0; j < kRuleImageWidth; ++j) {
    auto sx = static_cast<int32_t>(static_cast<float>(j) * static_cast<float>(sw) / 1280.0f + 0.5f);
    columns[j] = std::min(sx, sw - 1);
  }
  for (int32_t i = 0; i < kRuleImageHeight; ++i) {
    auto sy = static_cast<int32_t>(static_cast<float>(i) * static_cast<float>(sh) / 720.0f + 0.5f);
    const uint8_t* src = Plain8Row(layout, file, std::min(sy, sh - 1));
    uint8_t* dst = out + static_cast<size_t>(i) * kRuleImageWidth;
    for (int32_t j = 0; j < kRuleImageWidth; ++j) dst[j] = src[columns[j]];
  }
}

Result<void> DecodeRunPicture(std::span<const uint8_t> file, uint32_t* pixels, int32_t width,
                              int32_t height) {
  auto header = ReadPictureHeader(file);
  if (!header) return Fail(header.error());
  // Other kinds count as success with the pixels untouched, so the result does not tell whether
  // anything was drawn.
  if (header->kind != kKindRun32 && header->kind != kKindRun8) return {};
  // Rows are written without gaps, so the width must match exactly; a lower picture fills only the
  // top rows.
  if (header->width != width || header->height > height) return Fail("画像の大きさが描画先と合いません");
  // Parsing checks the data offset and the stream before the first pixel is written, so a failure
  // leaves the destination as it was.
  auto parsed = ParsePicture(file);
  if (!parsed) return Fail(parsed.error());
  const auto stream = file.subspan(header->data_offset);
  if (header->kind == kKindRun32) {
    DecodeAlphaRun(stream, pixels, parsed->PixelCount());
  } else {
    auto palette = ReadPalette(file);
    DecodePaletteRunBgra(stream, palette.data(), pixels, parsed->PixelCount());
  }
  return {};
}

size_t CopyMaskValues(std::span<const uint8_t> file, std::span<uint8_t> dest) {
  // Values are taken from right after the fixed header, whatever data offset it names. A short
  // file fills only the front of dest, and the return value says how much.
  if (file.size() <= kBmpHeaderSize) return 0;
  const size_t count = std::min(dest.size(), file.size() - kBmpHeaderSize);
  std::memcpy(dest.data(), file.data() + kBmpHeaderSize, count);
  return count;
}

Result<DecodedPicture> DecodePicture(std::span<const uint8_t> file) {
  auto parsed = ParsePicture(file);
  if (!parsed) return Fail(parsed.error());
  const PictureLayout& layout = *parsed;
  const auto& h = layout.header;
  DecodedPicture out;
  out.kind = h.kind;
  out.width = h.width;
  out.height = h.height;
  out.frames = layout.frames;
  out.groups = layout.groups;
  out.anim_table.assign(layout.anim_table.begin(), layout.anim_table.end());
  const size_t pixels = layout.PixelCount();
  switch (h.kind) {
    case kKindPlain24:
      out.pixels.resize(pixels);
      DecodePlain24(layout, file, out.pixels.data());
      break;
    case kKindPlain8: {
      auto palette = ReadPalette(file);
      out.pixels.resize(pixels);
      DecodePlain8Bgra(layout, file, palette.data(), out.pixels.data());
      break;
    }
    case kKindRun32:
      out.pixels.assign(pixels, 0);
      DecodeAlphaRun(file.subspan(h.data_offset), out.pixels.data(), pixels);
      break;
    case kKindRun8: {
      auto palette = ReadPalette(file);
      out.pixels.assign(pixels, 0);
      DecodePaletteRunBgra(file.subspan(h.data_offset), palette.data(), out.pixels.data(), pixels);
      break;
    }
    case kKindOpaqueBase:
    case kKindFrames:
      out.pixels.assign(pixels * layout.frames, 0);
      for (size_t k = 0; k < layout.frames; ++k) DecodeFrame(layout, file, k, out.pixels.data() + k * pixels);
      break;
    case kKindParts:
      // This kind leaves out.pixels alone and returns its pictures in out.parts, already cleared
      // for animation record 0.
      out.parts = BuildPartTable(layout, file);
      out.part_info = layout.parts;
      out.group_rects = layout.group_rects;
      break;
    default:
      break;
  }
  return out;
}

}  // namespace nem
