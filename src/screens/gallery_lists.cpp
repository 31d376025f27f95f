/*
 * Turns the bytes of the two kinds of list file into entries and back. Decoding takes the counts
 * from the end of the file, checks the entry count against the size, then walks the 48-byte
 * entries from the start; the first bad name ends it with a failure and no partial list. Encoding
 * fills a zeroed buffer with the same layout. The seen field is not part of the exchange: it is 0
 * after decoding and is left out when encoding.
 */
#include "screens/gallery_lists.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace nem {

namespace {

// Little-endian, built from the highest byte down: 2C 01 00 00 gives 300. The caller must make
// sure that four bytes follow at.
int32_t ReadWord(std::span<const uint8_t> bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[at + static_cast<size_t>(i)];
  return static_cast<int32_t>(v);
}

void PutWord(std::vector<uint8_t>& out, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// The entry must hold at least 32 bytes. A zero in the first byte gives an empty name, which is
// accepted.
Result<std::string> ReadName(std::span<const uint8_t> entry, size_t index) {
  const void* end = std::memchr(entry.data(), 0, kListNameBytes);
  if (!end) return Failure("entry " + std::to_string(index) + ": the name does not end within 32 bytes");
  return std::string(reinterpret_cast<const char*>(entry.data()),
                     static_cast<const uint8_t*>(end) - entry.data());
}

void PutName(std::vector<uint8_t>& out, size_t at, const std::string& name) {
  // At most 31 bytes are copied and no terminator is written; the zeroed buffer supplies it.
  std::memcpy(out.data() + at, name.data(), std::min(name.size(), kListNameBytes - 1));
}

// Checks that `count` entries and `tail` bytes of counts make up the file exactly or fit it.
Result<void> CheckCount(size_t size, int64_t count, size_t tail, const char* what) {
  // The caller has already checked that size is at least tail, otherwise the subtraction would
  // wrap. Dividing avoids an overflow that multiplying a huge count could cause. With 104 bytes
  // and a tail of 8, 96 / 48 allows 2 entries and a count of 3 is refused.
  if (count < 0 || static_cast<uint64_t>(count) > (size - tail) / kListEntryBytes) {
    return Failure(std::string(what) + " counts " + std::to_string(count) + " entries, more than its " +
                   std::to_string(size) + " bytes hold");
  }
  return {};
}

}  // namespace

Result<CgList> DecodeCgList(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8) return Failure("the gallery list is shorter than its two counts");
  const int32_t count = ReadWord(bytes, bytes.size() - 8);
  const int32_t groups = ReadWord(bytes, bytes.size() - 4);
  if (auto ok = CheckCount(bytes.size(), count, 8, "the gallery list"); !ok) return Failure(ok.error());
  CgList list;
  std::unordered_set<int32_t> known_groups;
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    const auto entry = bytes.subspan(i * kListEntryBytes, kListEntryBytes);
    auto name = ReadName(entry, i);
    if (!name) return Failure(name.error());
    // Only the name and the number at offset 36 are read; the bytes between them are ignored.
    CgEntry e{std::move(*name), 0, ReadWord(entry, 36)};
    // Thumbnail k is the k-th distinct group value in entry order; it shows the entries that
    // follow its first one while they stay in the group.
    if (known_groups.insert(e.group).second) list.group_starts.push_back(i);
    list.entries.push_back(std::move(e));
  }
  // More thumbnails than groups would show groups that do not exist: only the groups found are
  // shown.
  list.groups = std::clamp<int32_t>(groups, 0, static_cast<int32_t>(list.group_starts.size()));
  // Drops the starts beyond the stated count but keeps all entries. Groups 5, 5, 7 give starts 0
  // and 2; a stated count of 1 leaves only start 0, and a negative one leaves none.
  list.group_starts.resize(static_cast<size_t>(list.groups));
  return list;
}

std::vector<uint8_t> EncodeCgList(const std::vector<CgEntry>& entries) {
  // The zero fill also covers the entry bytes that are not written below.
  std::vector<uint8_t> out(entries.size() * kListEntryBytes + 8, 0);
  int32_t groups = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = i * kListEntryBytes;
    PutName(out, at, entries[i].name);
    PutWord(out, at + 36, entries[i].group);
    if (i == 0 || entries[i].group != entries[i - 1].group) ++groups;
  }
  PutWord(out, out.size() - 8, static_cast<int32_t>(entries.size()));
  PutWord(out, out.size() - 4, groups);
  return out;
}

Result<std::vector<SceneEntry>> DecodeSceneList(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return Failure("the recollection list is shorter than its count");
  const int32_t count = ReadWord(bytes, bytes.size() - 4);
  if (auto ok = CheckCount(bytes.size(), count, 4, "the recollection list"); !ok) return Failure(ok.error());
  std::vector<SceneEntry> entries;
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    const auto entry = bytes.subspan(i * kListEntryBytes, kListEntryBytes);
    auto name = ReadName(entry, i);
    if (!name) return Failure(name.error());
    // The scene number lies at offset 44, not at 36 where the gallery keeps its group, so the two
    // formats cannot be read by each other's decoder.
    entries.push_back({std::move(*name), 0, ReadWord(entry, 44)});
  }
  return entries;
}

std::vector<uint8_t> EncodeSceneList(const std::vector<SceneEntry>& entries) {
  std::vector<uint8_t> out(entries.size() * kListEntryBytes + 4, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    PutName(out, i * kListEntryBytes, entries[i].name);
    PutWord(out, i * kListEntryBytes + 44, entries[i].scene);
  }
  // This list ends with a single count, so its tail is 4 bytes where the gallery list has 8.
  PutWord(out, out.size() - 4, static_cast<int32_t>(entries.size()));
  return out;
}

}  // namespace nem
