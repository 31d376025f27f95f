// The system, global-variable and read-text files of any bytes: the first byte picks the reader.
// Each must refuse cleanly or give data whose encoding reads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "persist/global_file.h"
#include "persist/system_file.h"

namespace {

template <class Decode, class Encode>
void RoundTrip(std::span<const uint8_t> bytes, Decode decode, Encode encode) {
  auto first = decode(bytes);
  if (!first) return;
  const std::vector<uint8_t> encoded = encode(*first);
  auto again = decode(std::span<const uint8_t>(encoded));
  if (!again || encode(*again) != encoded) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      RoundTrip(bytes, nem::DecodeSystemFile, nem::EncodeSystemFile);
      break;
    case 1:
      RoundTrip(bytes, nem::DecodeGlobalFile, nem::EncodeGlobalFile);
      break;
    default:
      RoundTrip(bytes, nem::ReadMarks::Decode, [](const nem::ReadMarks& m) { return m.Encode(); });
      break;
  }
  return 0;
}
