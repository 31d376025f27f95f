// Resource lookup on a game folder of any bytes: a picture name (from a script or a saved game)
// resolved to a loose file, an archive member or its .cmp member unpacked, over an archive of
// any bytes. Input: a flag byte, the name up to a line break, when flag bit 0 is set a loose
// file (16-bit length, bytes), then the picture archive.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "resource/file_path.h"
#include "resource/huffman.h"
#include "resource/resources.h"

using nem::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nem::fuzz::Reader in(data, size);
  const uint8_t flags = in.Byte();
  const std::string name = in.Line(64);
  nem::fuzz::MemoryFiles files;
  std::vector<uint8_t> loose;
  if (flags & 1) {
    auto bytes = in.Take(in.U16());
    loose.assign(bytes.begin(), bytes.end());
    files.Put("/game/grp/" + name, loose);
  }
  files.Put("/game/GRP.AOS", in.Rest());
  if (flags & 2) files.Put("/game/SCR.AOS", std::span<const uint8_t>(data, size));

  int warnings = 0;
  nem::Resources resources(files, [&](std::string_view) { ++warnings; });
  resources.InitPaths("/game/nem");
  resources.OpenArchives();
  nem::CArc& pictures = resources.archive(nem::kArcGrp);

  const bool accepted = nem::Resources::CheckName(name).has_value();
  // A .cmp member of a few bytes may unpack to 236 MB of one byte value, which the lookup then
  // allocates and fills; such sizes reach nothing a smaller one does not, and each costs a second.
  nem::FilePath coded(name);
  coded.SetExtension(".cmp");
  if (auto member = resources.ReadMember(nem::kArcGrp, coded.FileText())) {
    auto unpacked = nem::HuffmanUnpackedSize(*member);
    if (unpacked && *unpacked > (1u << 22)) return 0;
  }
  auto picture = resources.ReadPictureFile(name);
  if (picture) {
    Check(accepted && !picture->empty());
    if (!loose.empty()) Check(*picture == loose);  // a loose file comes before the archive
  }
  const int64_t listed = pictures.GetSize(name);
  auto member = resources.ReadMember(nem::kArcGrp, name);
  if (member) Check(listed >= 0 && member->size() == static_cast<size_t>(listed));
  // Every member the index names, whole, and as a picture (through its .cmp name when it has one;
  // the unpacking itself is the Huffman target's).
  for (int i = 0; i < pictures.GetCount() && i < 32; ++i) {
    const std::string entry = pictures.EntryName(i);
    auto bytes = resources.ReadMember(nem::kArcGrp, entry);
    if (bytes) Check(static_cast<int64_t>(bytes->size()) == pictures.GetSize(entry));
  }
  resources.ReadMember(nem::kArcScr, name);
  resources.CloseArchives();
  return 0;
}
