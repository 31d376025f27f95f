// The variable record and the tables of records that hold every piece of named script state:
// variables, named constants, globals, the call stack and container elements.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nem {

// Longest name a record keeps; longer names are cut, both when stored and when looked up, so a
// long name still finds the record it created.
inline constexpr size_t kMaxRecordName = 242;

class VarTable;

// Shift-JIS texts equal without regard to the case of ASCII letters. The second byte of a
// double-byte character is compared exactly, though it may look like a letter.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);

// Hash of names that looks up by std::string_view without building a std::string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct VarRecord {
  std::string name;
  char type = '%';  // '%' integer, '!' real, '$' text, '*' nested table, '@' block record
  int32_t i = 0;
  float f = 0.0f;
  std::string s;
  std::unique_ptr<VarTable> table;   // '*'
  std::array<uint32_t, 13> block{};  // '@': caller words; the text is in `s`

  VarRecord() = default;
  VarRecord(VarRecord&&) noexcept = default;
  VarRecord& operator=(VarRecord&&) noexcept = default;
  VarRecord Clone() const;
};

// Records in append order; Find takes the first exact match. Indexed tables answer Find through
// a hash map of first occurrences; the others (small ones: containers, the call stack) search.
// References to records stay valid while records are only appended or removed at the ends.
class VarTable {
 public:
  explicit VarTable(bool indexed = true) : indexed_(indexed) {}
  VarTable(const VarTable& other);
  VarTable& operator=(const VarTable& other);

  VarRecord* Find(std::string_view name);
  const VarRecord* Find(std::string_view name) const;
  // First record whose name equals `name` without regard to the case of ASCII letters.
  VarRecord* FindNoCase(std::string_view name);
  // Appends a record of `type` with a zero value (an empty nested table for '*').
  VarRecord& Add(char type, std::string_view name);

  size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  VarRecord& operator[](size_t index) { return records_[index]; }
  const VarRecord& operator[](size_t index) const { return records_[index]; }
  VarRecord& back() { return records_.back(); }
  auto begin() { return records_.begin(); }
  auto end() { return records_.end(); }
  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }

  // Keeps the first `count` records.
  void Truncate(size_t count);
  void PopFront();
  void PopBack();
  void Clear();

 private:
  void Reindex();

  bool indexed_;
  std::deque<VarRecord> records_;
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> first_;
};

}  // namespace nem
