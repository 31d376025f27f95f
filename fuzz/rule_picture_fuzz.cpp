// Rule images of a transition on files of any bytes: only an 8-bit picture is taken, stretched to
// the whole screen; anything else is refused and leaves the record as it was. Input: a flag byte
// (bit 0: the file lies in the archive, not loose), then the file.
#include <cstdint>
#include <vector>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "fuzz_support.h"
#include "resource/resources.h"
#include "script/script_engine.h"
#include "graphics/image_loader.h"

namespace {

using nem::fuzz::Check;

struct Engine {
  nem::fuzz::FuzzPlatform platform;
  nem::CAppBase app{platform};
  nem::CNemBase nem{app};
  Engine() { nem.resources.InitPaths(platform.ProgramPath()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine engine;
  nem::fuzz::Reader in(data, size);
  const bool packed = in.Byte() & 1;
  const std::vector<uint8_t> file = in.RestBytes();
  nem::fuzz::MemoryFiles& files = engine.platform.memory();
  files.Clear();
  if (packed) {
    files.Put("/game/GRP.AOS", nem::fuzz::BuildArchive({{"RULE.msk", file}}));
  } else {
    files.Put("/game/GRP/RULE.msk", file);
  }
  engine.nem.resources.OpenArchives();
  nem::ImageRecord record;
  record.name = "BEFORE";
  const bool loaded = engine.nem.images.LoadImageByName(record, "RULE.msk", nem::kPurposeRule,
                                                        engine.nem.resources.archive(nem::kArcGrp), 0, 1);
  if (loaded) {
    const size_t plane = static_cast<size_t>(nem::kRuleWidth) * nem::kRuleHeight;
    Check(record.name == "RULE.msk" && record.kind == 8);
    Check(record.width == nem::kRuleWidth && record.height == nem::kRuleHeight);
    Check(record.indices.size() == plane && record.palette.size() == nem::kPaletteBytes);
  } else {
    Check(record.name == "BEFORE" && record.indices.empty());
  }
  engine.nem.resources.CloseArchives();
  return 0;
}
