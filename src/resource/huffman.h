// The Huffman coding of .cmp pictures and coded scripts: a 4-byte little-endian unpacked size,
// then the code tree in pre-order and the coded bytes, most significant bit first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/result.h"

namespace nem {

// The unpacked size stored in the stream's first four bytes; an error when there are fewer.
Result<uint32_t> HuffmanUnpackedSize(std::span<const uint8_t> coded);
// Decodes into `out`, which must hold the unpacked size; returns the bytes written. A truncated
// or corrupt stream is an error and never reads or writes outside the two spans.
Result<size_t> HuffmanDecode(std::span<const uint8_t> coded, std::span<uint8_t> out);
// The largest unpacked content the engine accepts: the size of its shared picture buffers.
inline constexpr size_t kHuffmanMaxUnpacked = 235931648;

// Convenience for tools and small files; an unpacked size above `max_size` is an error (checked
// before anything is allocated).
Result<std::vector<uint8_t>> HuffmanDecodeAll(std::span<const uint8_t> coded,
                                              size_t max_size = kHuffmanMaxUnpacked);
// A stream HuffmanDecode reads back to `plain`.
std::vector<uint8_t> HuffmanEncode(std::span<const uint8_t> plain);

}  // namespace nem
