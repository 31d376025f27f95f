// The list files of the picture gallery ("cglist%02d.dat") and of the scene recollection
// ("hmlist%02d.dat"): 48-byte entries followed by their counts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/result.h"

namespace nem {

inline constexpr size_t kListEntryBytes = 48;
inline constexpr size_t kListNameBytes = 32;  // with its terminating zero

// One picture of the gallery, in a group shown as one thumbnail.
struct CgEntry {
  std::string name;  // Shift-JIS, without extension
  int32_t seen = 0;  // set in memory by the gallery
  int32_t group = 0;
};

struct CgList {
  std::vector<CgEntry> entries;
  int32_t groups = 0;  // G, the thumbnails
  // The index of the first entry of each group, in order of first appearance (thumbnail k).
  std::vector<size_t> group_starts;
};

// A replayable scene: the name of its key picture and the number handed to the script.
struct SceneEntry {
  std::string name;
  int32_t seen = 0;
  int32_t scene = 0;
};

// Reads a gallery list. E and G come from the file's last eight bytes; a file whose entries do
// not fit it or a name that does not end within its 32 bytes is refused with a message naming
// what is wrong. A G larger than the groups the entries make is cut to them.
Result<CgList> DecodeCgList(std::span<const uint8_t> bytes);
// Writes the entries, E and G (the groups counted by first appearance).
std::vector<uint8_t> EncodeCgList(const std::vector<CgEntry>& entries);

// Reads a recollection list (the entry count in the file's last four bytes).
Result<std::vector<SceneEntry>> DecodeSceneList(std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeSceneList(const std::vector<SceneEntry>& entries);

}  // namespace nem
