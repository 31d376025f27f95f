// The numbered lines of a loaded script or of a macro body, kept in one text buffer with the
// offset of each line. Every line is followed by a zero byte in the buffer, so a line can be read
// in place as zero-terminated text (the token readers look one byte ahead).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace nem {

class ScriptLines {
 public:
  // Most lines one table holds. A script with more lines is refused as damaged: it cannot come
  // from a real game, and its table would cost memory out of proportion to the file.
  static constexpr size_t kMaxLines = size_t{1} << 23;
  // Most bytes of line text (zero bytes included) one table holds; the offsets are 32-bit.
  static constexpr size_t kMaxBytes = 0xFFFFFFF0u;

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    Iterator() = default;
    Iterator(const ScriptLines* lines, size_t index) : lines_(lines), index_(index) {}
    std::string_view operator*() const { return (*lines_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++index_;
      return old;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const ScriptLines* lines_ = nullptr;
    size_t index_ = 0;
  };

  size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  // Line `index` (0-based; line number n is index n - 1), without its zero byte.
  std::string_view operator[](size_t index) const {
    const size_t start = starts_[index];
    const size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
    return std::string_view(text_).substr(start, end - start - 1);
  }
  // The same line as zero-terminated text.
  const char* c_str(size_t index) const { return text_.data() + starts_[index]; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, starts_.size()); }

  // Appends a line; false (nothing added) when the table is full.
  bool push_back(std::string_view line) {
    if (starts_.size() >= kMaxLines || text_.size() + line.size() + 1 > kMaxBytes) return false;
    starts_.push_back(static_cast<uint32_t>(text_.size()));
    text_.append(line);
    text_.push_back('\0');
    return true;
  }
  void clear() {
    text_.clear();
    starts_.clear();
  }
  // Gives back the growth slack once a table is complete.
  void Trim() {
    if (text_.capacity() > text_.size() + text_.size() / 8 + 64) text_.shrink_to_fit();
    if (starts_.capacity() > starts_.size() + starts_.size() / 8 + 16) starts_.shrink_to_fit();
  }
  // Bytes held by the table (its text and its offsets).
  size_t HeldBytes() const { return text_.capacity() + starts_.capacity() * sizeof(uint32_t); }

  friend bool operator==(const ScriptLines& a, const ScriptLines& b) {
    return a.text_ == b.text_ && a.starts_ == b.starts_;
  }
  friend bool operator==(const ScriptLines& a, const std::vector<std::string>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  std::string text_;
  std::vector<uint32_t> starts_;
};

}  // namespace nem
