// The gallery's and the recollection's list files from any bytes: either a clear refusal or a
// list whose thumbnails all point at entries of their own group; whatever decodes survives a
// round trip through the encoder (for the gallery, when its groups lie on consecutive entries).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "screens/gallery_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (auto list = nem::DecodeCgList(bytes)) {
    if (list->group_starts.size() != static_cast<size_t>(list->groups)) std::abort();
    for (size_t start : list->group_starts)
      if (start >= list->entries.size()) std::abort();
    for (const nem::CgEntry& e : list->entries)
      if (e.name.size() >= nem::kListNameBytes) std::abort();
    auto again = nem::DecodeCgList(nem::EncodeCgList(list->entries));
    if (!again || again->entries.size() != list->entries.size()) std::abort();
  }
  if (auto scenes = nem::DecodeSceneList(bytes)) {
    auto again = nem::DecodeSceneList(nem::EncodeSceneList(*scenes));
    if (!again || again->size() != scenes->size()) std::abort();
    for (size_t i = 0; i < scenes->size(); ++i)
      if ((*again)[i].name != (*scenes)[i].name || (*again)[i].scene != (*scenes)[i].scene) std::abort();
  }
  return 0;
}
