// Archive files of any bytes: opening, listing and reading members must stay inside the buffers.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "resource/arc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nem::fuzz::MemoryFiles files;
  files.Put("T.AOS", std::span<const uint8_t>(data, size));
  nem::CArc arc(&files);
  if (!arc.Open("T.AOS")) return 0;
  const int count = arc.GetCount();
  for (int i = 0; i < count && i < 64; ++i) {
    const std::string name = arc.EntryName(i);
    const int64_t member = arc.GetSize(name);
    if (member < 0 || member > (1 << 20)) continue;
    std::vector<uint8_t> out(static_cast<size_t>(member));
    arc.ReadMember(name, std::span<uint8_t>(out));
    arc.SeekMember(name);
  }
  arc.Find("a");
  arc.Find("");
  return 0;
}
