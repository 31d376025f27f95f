/*
 * Keeps script records in a deque in append order and, for indexed tables, a hash map beside it
 * from each name to the position of its first record. Each change to the deque must leave those
 * positions right: appending may add one, cutting the back may erase one, and removing the front
 * shifts them all. Copies are deep, nested tables included.
 */
#include "script/var_table.h"

#include "platform/sjis.h"

namespace nem {

namespace {

std::string_view CutName(std::string_view name) {
  return name.substr(0, kMaxRecordName);
}

}  // namespace

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    unsigned char x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
    // Adding 32 turns 'A' (65) into 'a' (97); the range test keeps '[' (91) from matching '{'
    // (123).
    if (x != y && (x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
    // A lead byte (equal on both sides by now) takes its second byte with it, compared exactly.
    if (IsSjisLead(x) && k + 1 < a.size()) {
      ++k;
      if (a[k] != b[k]) return false;
    }
  }
  return true;
}

VarRecord VarRecord::Clone() const {
  VarRecord copy;
  copy.name = name;
  copy.type = type;
  copy.i = i;
  copy.f = f;
  copy.s = s;
  copy.block = block;
  // The copy constructor calls Clone for each nested record, so this recurses to the full depth.
  if (table) copy.table = std::make_unique<VarTable>(*table);
  return copy;
}

VarTable::VarTable(const VarTable& other) : indexed_(other.indexed_) {
  for (const VarRecord& record : other.records_) records_.push_back(record.Clone());
  first_ = other.first_;
}

VarTable& VarTable::operator=(const VarTable& other) {
  if (this == &other) return *this;
  // Copying first lets `other` be a table nested in this one: it may be destroyed when records_ is
  // replaced.
  VarTable copy(other);
  indexed_ = copy.indexed_;
  records_ = std::move(copy.records_);
  first_ = std::move(copy.first_);
  return *this;
}

VarRecord* VarTable::Find(std::string_view name) {
  return const_cast<VarRecord*>(static_cast<const VarTable*>(this)->Find(name));
}

const VarRecord* VarTable::Find(std::string_view name) const {
  name = CutName(name);
  if (indexed_) {
    auto it = first_.find(name);
    return it == first_.end() ? nullptr : &records_[it->second];
  }
  for (const VarRecord& record : records_) {
    if (record.name == name) return &record;
  }
  return nullptr;
}

VarRecord* VarTable::FindNoCase(std::string_view name) {
  name = CutName(name);
  for (VarRecord& record : records_) {
    if (EqualsAsciiNoCase(record.name, name)) return &record;
  }
  return nullptr;
}

VarRecord& VarTable::Add(char type, std::string_view name) {
  VarRecord record;
  record.name = std::string(CutName(name));
  record.type = type;
  if (type == '*') record.table = std::make_unique<VarTable>(false);
  records_.push_back(std::move(record));
  // try_emplace keeps the earlier position when the name is already there, so Find still gives the
  // first record.
  if (indexed_) first_.try_emplace(records_.back().name, records_.size() - 1);
  return records_.back();
}

void VarTable::Truncate(size_t count) {
  if (count >= records_.size()) return;
  while (records_.size() > count) {
    if (indexed_) {
      auto it = first_.find(records_.back().name);
      // With a, b, a the map holds a at 0; cutting position 2 must leave that entry.
      if (it != first_.end() && it->second == records_.size() - 1) first_.erase(it);
    }
    records_.pop_back();
  }
}

void VarTable::PopFront() {
  if (records_.empty()) return;
  records_.pop_front();
  // Every position has dropped by one, so the map is rebuilt in linear time.
  if (indexed_) Reindex();
}

void VarTable::PopBack() {
  Truncate(records_.empty() ? 0 : records_.size() - 1);
}

void VarTable::Clear() {
  records_.clear();
  first_.clear();
}

void VarTable::Reindex() {
  first_.clear();
  for (size_t k = 0; k < records_.size(); ++k) first_.try_emplace(records_[k].name, k);
}

}  // namespace nem
