// Huffman streams of any bytes: decoding must fail cleanly or produce exactly the unpacked size;
// whatever decodes must survive a round trip through the encoder.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "resource/huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> coded(data, size);
  auto plain = nem::HuffmanDecodeAll(coded, 1 << 22);
  if (plain) {
    std::vector<uint8_t> out(plain->size());
    auto n = nem::HuffmanDecode(coded, out);
    if (!n || *n != plain->size() || out != *plain) std::abort();
    auto again = nem::HuffmanDecodeAll(nem::HuffmanEncode(*plain));
    if (!again || *again != *plain) std::abort();
  }
  std::vector<uint8_t> small(64);
  (void)nem::HuffmanDecode(coded, small);
  return 0;
}
