// Rule images of a transition on files of any bytes: only an 8-bit picture is taken, stretched to
// the whole screen; anything else is refused and leaves the record as it was. Input: a flag byte
// (bit 0: the file lies in the archive, not loose; bits 1-3 equal to 1: load into a fresh record,
// not into the one the earlier inputs left), then the file. Loading into the earlier record is
// how the engine reloads a transition's rule, and it reuses the record's storage: most inputs
// then skip the allocation and release of two whole-screen planes.
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "fuzz_support.h"
#include "graphics/image_loader.h"
#include "resource/resources.h"
#include "script/script_engine.h"

namespace {

using nem::fuzz::Check;

struct Engine {
  nem::fuzz::FuzzPlatform platform;
  nem::CAppBase app{platform};
  nem::CNemBase nem{app};
  Engine() { nem.resources.InitPaths(platform.ProgramPath()); }
};

// What a refused load must leave as it was.
struct Kept {
  std::string name;
  int kind, width, height;
  const uint8_t* indices;
  size_t index_count, alpha_count, pixel_count;
  std::vector<uint8_t> palette;
  uint8_t first = 0, last = 0;

  static Kept Of(const nem::ImageRecord& r) {
    Kept k{r.name,           r.kind,         r.width,         r.height, r.indices.data(),
           r.indices.size(), r.alpha.size(), r.pixels.size(), r.palette};
    if (!r.indices.empty()) {
      k.first = r.indices.front();
      k.last = r.indices.back();
    }
    return k;
  }
  bool operator==(const Kept&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine engine;
  nem::fuzz::Reader in(data, size);
  const uint8_t flags = in.Byte();
  const bool packed = flags & 1;
  const std::vector<uint8_t> file = in.RestBytes();
  nem::fuzz::MemoryFiles& files = engine.platform.memory();
  files.Clear();
  if (packed) {
    files.Put("/game/GRP.AOS", nem::fuzz::BuildArchive({{"RULE.msk", file}}));
  } else {
    files.Put("/game/GRP/RULE.msk", file);
  }
  engine.nem.resources.OpenArchives();
  static nem::ImageRecord record;
  if ((flags & 0x0E) == 0x02 || record.name.empty()) {
    record = nem::ImageRecord{};
    record.name = "BEFORE";
  }
  const Kept before = Kept::Of(record);
  const bool loaded = engine.nem.images.LoadImageByName(record, "RULE.msk", nem::kPurposeRule,
                                                        engine.nem.resources.archive(nem::kArcGrp), 0, 1);
  if (loaded) {
    const size_t plane = static_cast<size_t>(nem::kRuleWidth) * nem::kRuleHeight;
    Check(record.name == "RULE.msk" && record.kind == 8);
    Check(record.width == nem::kRuleWidth && record.height == nem::kRuleHeight);
    Check(record.indices.size() == plane && record.palette.size() == nem::kPaletteBytes);
  } else {
    Check(Kept::Of(record) == before);
  }
  engine.nem.resources.CloseArchives();
  return 0;
}
