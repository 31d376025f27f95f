// Huffman streams of any bytes: decoding must fail cleanly or produce exactly the unpacked size,
// the same into a buffer as into a fresh vector; whatever decodes must survive a round trip
// through the encoder.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "resource/huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> coded(data, size);
  // A single-leaf code turns a few bytes into any length: larger outputs only take time.
  auto plain = nem::HuffmanDecodeAll(coded, 1 << 16);
  if (plain) {
    std::vector<uint8_t> out(plain->size());
    auto n = nem::HuffmanDecode(coded, out);
    if (!n || *n != plain->size() || out != *plain) std::abort();
    auto again = nem::HuffmanDecodeAll(nem::HuffmanEncode(*plain));
    if (!again || *again != *plain) std::abort();
    return 0;
  }
  // A stream that does not decode whole, into a small buffer. (Each decode builds the code's
  // lookup table afresh, which costs more than the decoding of a small stream: the target
  // decodes no more often than its checks need.)
  std::vector<uint8_t> small(64);
  (void)nem::HuffmanDecode(coded, small);
  return 0;
}
