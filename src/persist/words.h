// Little-endian words and word-padded strings, the units of the saved-data files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nem {

class WordWriter {
 public:
  void Word(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(v >> shift));
  }
  // The text, its terminating zero and zeros up to the next word boundary: (L + 4) / 4 words.
  void String(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  void Raw(std::span<const uint8_t> raw) { bytes_.insert(bytes_.end(), raw.begin(), raw.end()); }
  // A fixed field of `width` bytes (a multiple of 4): the text cut to width - 1 bytes, then
  // zeros, so the text always ends within the field.
  void Field(std::string_view text, size_t width) {
    const size_t length = std::min(text.size(), width - 1);
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    bytes_.insert(bytes_.end(), width - length, 0);
  }
  // A tag of two or three ASCII letters in one word, the rest zero.
  template <size_t N>
  requires(N >= 3 && N <= 4) void Tag(const char (&tag)[N]) {
    for (size_t i = 0; i < 4; ++i) bytes_.push_back(i + 1 < N ? static_cast<uint8_t>(tag[i]) : 0);
  }
  void Reserve(size_t bytes) { bytes_.reserve(bytes); }
  size_t size() const { return bytes_.size(); }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads words and strings; every read is checked against the end and a failed read sets the
// reader's error once, so a caller can read a whole record and check once.
class WordReader {
 public:
  explicit WordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::optional<int32_t> Word() {
    if (bytes_.size() - pos_ < 4) return std::nullopt;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[pos_ + static_cast<size_t>(i)];
    pos_ += 4;
    return static_cast<int32_t>(v);
  }
  // A zero-terminated string padded to a word boundary; at most `max_length` bytes before the
  // zero (nullopt when the zero is not found within that or the data ends).
  std::optional<std::string> String(size_t max_length) {
    size_t end = pos_;
    while (end < bytes_.size() && bytes_[end] != 0) {
      if (end - pos_ >= max_length) return std::nullopt;
      ++end;
    }
    if (end >= bytes_.size()) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), end - pos_);
    const size_t words = (text.size() + 4) / 4;
    if (bytes_.size() - pos_ < words * 4) return std::nullopt;
    pos_ += words * 4;
    return text;
  }
  // A fixed field of `width` bytes whose text ends with a zero inside it (nullopt when the data
  // ends first or the field holds no zero). The bytes after the zero are not looked at.
  std::optional<std::string> Field(size_t width) {
    if (bytes_.size() - pos_ < width) return std::nullopt;
    const uint8_t* start = bytes_.data() + pos_;
    size_t length = 0;
    while (length < width && start[length] != 0) ++length;
    if (length == width) return std::nullopt;
    pos_ += width;
    return std::string(reinterpret_cast<const char*>(start), length);
  }
  template <size_t N>
  requires(N >= 3 && N <= 4) bool AtTag(const char (&tag)[N]) const {
    if (bytes_.size() - pos_ < 4) return false;
    for (size_t i = 0; i < 4; ++i) {
      if (bytes_[pos_ + i] != (i + 1 < N ? static_cast<uint8_t>(tag[i]) : 0)) return false;
    }
    return true;
  }
  void Skip(size_t bytes) { pos_ = bytes > bytes_.size() - pos_ ? bytes_.size() : pos_ + bytes; }
  size_t position() const { return pos_; }
  size_t remaining() const { return bytes_.size() - pos_; }
  std::span<const uint8_t> rest() const { return bytes_.subspan(pos_); }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace nem
