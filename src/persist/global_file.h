// The global-variable file "save/global.dat": the variables a scenario keeps across games
// (gallery unlocks, endings seen), and the read-text file "save/readal.dat".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/result.h"
#include "script/var_table.h"

namespace nem {

// Names are stored with every byte b written as (b - kGlobalNameShift) mod 256, so the file is
// not plain text to a casual look; a reader finds a name's end at the stored zero.
inline constexpr uint8_t kGlobalNameShift = 0x4E;

std::vector<uint8_t> EncodeGlobalFile(const VarTable& globals);
// The records of integer, real and text type; anything damaged or foreign is refused whole.
Result<VarTable> DecodeGlobalFile(std::span<const uint8_t> bytes);

// The read-text marks: per script position key ("%s,%s,%s" of the three position names) the
// highest line number reached. Keys keep the order in which they were first marked.
class ReadMarks {
 public:
  // Raises the key's number to `line`; never lowers it.
  void Mark(std::string_view key, int32_t line);
  // The stored number, 0 when the key was never marked.
  int32_t Get(std::string_view key) const;
  // A line counts as read when the stored number is greater than its line number.
  bool IsRead(std::string_view key, int32_t line) const { return Get(key) > line; }
  void Clear();
  size_t size() const { return keys_.size(); }

  std::vector<uint8_t> Encode() const;
  static Result<ReadMarks> Decode(std::span<const uint8_t> bytes);

 private:
  struct Entry {
    std::string key;
    int32_t line;
  };
  std::vector<Entry> keys_;
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> index_;
};

}  // namespace nem
