/*
 * Builds the list of face names that is read back by index or searched by name. Enumerate empties
 * the slots, adds the Windows names, then adds the families that pass FaceQualifies and are not
 * yet listed. Names are stored as Shift-JIS, so UTF-8 input is converted before it is compared or
 * added. Add writes into slots that must already exist, so it relies on Enumerate having sized
 * them.
 */
#include "text/font_list.h"

#include "platform/sjis.h"
#include "text/font_names.h"

namespace nem {

bool FontList::FaceQualifies(const InstalledFace& face) {
  std::string sjis;
  if (face.family.empty() || face.family.front() == '@') return false;
  // The converted text is dropped here; only whether the conversion succeeds counts.
  if (!Utf8ToSjisStrict(face.family, sjis)) return false;
  return face.japanese && face.outline && (face.fixed_pitch || face.family == "メイリオ");
}

void FontList::Add(std::string_view sjis) {
  // The name goes into the slot at the count; once the count reaches its limit, later names
  // overwrite the last slot and the count stays.
  slots_[static_cast<size_t>(count_)] = std::string(sjis.substr(0, kNameBytes - 1));
  if (count_ < kMaxCount) ++count_;
}

void FontList::Enumerate(std::span<const std::string> windows_names,
                         std::span<const InstalledFace> families) {
  slots_.assign(kSlots, std::string());
  count_ = 0;
  for (const std::string& name : windows_names) Add(Utf8ToSjis(name));
  for (const InstalledFace& face : families) {
    if (!FaceQualifies(face)) continue;
    const std::string sjis = Utf8ToSjis(face.family);
    // Windows names are already in the list at this point, so a family of the same name gets no
    // second entry.
    if (IndexOf(sjis) < 0) Add(sjis);
  }
}

void FontList::Enumerate(const FontCatalog& catalog) {
  std::vector<std::string> windows_names;
  for (std::string_view name : ListedWindowsFaces()) {
    const std::string sjis = Utf8ToSjis(name);
    if (catalog.Find(sjis)) windows_names.emplace_back(name);
  }
  const std::vector<InstalledFace> families = catalog.Families();
  Enumerate(windows_names, families);
}

int FontList::IndexOf(std::string_view name) const {
  for (int i = 0; i < count_; ++i) {
    if (SameFaceName(slots_[static_cast<size_t>(i)], name)) return i;
  }
  return -1;
}

int FontList::NameAt(int index, std::string& out) const {
  // The slot at kMaxCount, which takes the overflow, lies beyond the largest count and is refused
  // here.
  if (index < 0 || index >= count_) return 0;
  out = slots_[static_cast<size_t>(index)];
  return 1;
}

}  // namespace nem
