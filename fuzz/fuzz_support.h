// What the fuzz targets share: a reader that cuts an input into the pieces a target needs, files
// held in memory, and a headless platform on those files that counts its records instead of
// keeping them, so one platform can serve millions of inputs without growing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"

namespace nem::fuzz {

// A broken invariant: the fuzzer reports the input that led here.
inline void Check(bool condition) {
  if (!condition) std::abort();
}

// Takes an input apart front to back. Reading past the end gives zeros and empty pieces.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data, size) {}

  uint8_t Byte() { return pos_ < data_.size() ? data_[pos_++] : 0; }
  uint16_t U16() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  // Bytes up to a line break (which is dropped) or `max` bytes, whichever comes first.
  std::string Line(size_t max) {
    std::string out;
    while (pos_ < data_.size() && out.size() < max) {
      const char c = static_cast<char>(data_[pos_++]);
      if (c == '\n') break;
      out += c;
    }
    return out;
  }
  std::span<const uint8_t> Take(size_t n) {
    n = std::min(n, data_.size() - pos_);
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
  }
  std::span<const uint8_t> Rest() { return Take(data_.size() - pos_); }
  std::vector<uint8_t> RestBytes() {
    auto rest = Rest();
    return {rest.begin(), rest.end()};
  }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

// An archive of the game's layout holding `members`: a 273-byte header (data start, index
// size), 40-byte index entries (name, offset from the data start, size), then the data.
inline std::vector<uint8_t> BuildArchive(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members) {
  std::vector<uint8_t> out(273 + 40 * members.size(), 0);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(4, static_cast<uint32_t>(out.size()));
  put(8, static_cast<uint32_t>(40 * members.size()));
  uint32_t offset = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    const std::string& name = members[i].first;
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 31), out.begin() + 273 + 40 * i);
    put(273 + 40 * i + 32, offset);
    put(273 + 40 * i + 36, static_cast<uint32_t>(members[i].second.size()));
    offset += static_cast<uint32_t>(members[i].second.size());
  }
  for (const auto& m : members) out.insert(out.end(), m.second.begin(), m.second.end());
  return out;
}

// Files in memory. Names are matched as the game matches them: both separators, without regard
// to ASCII case, empty and "." components dropped.
class MemoryFiles : public platform::Files {
 public:
  using Bytes = std::shared_ptr<std::vector<uint8_t>>;

  // Built in one buffer: the targets look names up several times an input.
  static std::string Key(std::string_view path) {
    std::string key;
    key.reserve(path.size() + 1);
    size_t i = 0;
    while (i < path.size()) {
      const size_t end = std::min(path.find_first_of("/\\", i), path.size());
      const std::string_view part = path.substr(i, end - i);
      if (!part.empty() && part != ".") {
        key += '/';
        const size_t from = key.size();
        key += part;
        for (size_t k = from; k < key.size(); ++k)
          if (key[k] >= 'A' && key[k] <= 'Z') key[k] = static_cast<char>(key[k] - 'A' + 'a');
      }
      i = end + 1;
    }
    return key;
  }

  void Put(std::string_view path, std::span<const uint8_t> bytes) {
    files_[Key(path)] = std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end());
  }
  void Clear() {
    files_.clear();
    folders_.clear();
  }

  std::unique_ptr<platform::File> Open(std::string_view path, platform::OpenMode mode) override {
    using platform::OpenMode;
    const std::string key = Key(path);
    auto it = files_.find(key);
    if (it == files_.end()) {
      if (mode == OpenMode::kRead || mode == OpenMode::kReadWrite) return nullptr;
      it = files_.emplace(key, std::make_shared<std::vector<uint8_t>>()).first;
    } else if (mode == OpenMode::kCreateNew) {
      return nullptr;
    } else if (mode == OpenMode::kCreateAlways) {
      it->second->clear();
    }
    return std::make_unique<MemoryFile>(it->second, mode != OpenMode::kRead);
  }
  bool Exists(std::string_view path) override { return files_.count(Key(path)) || IsDirectory(path); }
  bool IsDirectory(std::string_view path) override {
    const std::string key = Key(path);
    if (folders_.count(key)) return true;
    auto it = files_.lower_bound(key + '/');
    return it != files_.end() && it->first.starts_with(key + '/');
  }
  bool CreateDirectory(std::string_view path) override {
    folders_.insert(Key(path));
    return true;
  }
  bool Rename(std::string_view from, std::string_view to) override {
    auto it = files_.find(Key(from));
    if (it == files_.end()) return false;
    Bytes bytes = it->second;
    files_.erase(it);
    files_[Key(to)] = std::move(bytes);
    return true;
  }
  bool Remove(std::string_view path) override { return files_.erase(Key(path)) > 0; }
  std::vector<platform::DirEntry> List(std::string_view directory) override {
    const std::string prefix = Key(directory) + '/';
    std::vector<platform::DirEntry> out;
    for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix); ++it) {
      const std::string rest = it->first.substr(prefix.size());
      if (rest.find('/') != std::string::npos) continue;
      platform::DirEntry entry;
      entry.name = rest;
      entry.size = it->second->size();
      out.push_back(entry);
    }
    return out;
  }
  std::string Resolve(std::string_view path) override { return Key(path); }

 private:
  class MemoryFile : public platform::File {
   public:
    MemoryFile(Bytes bytes, bool writable) : bytes_(std::move(bytes)), writable_(writable) {}
    int64_t Read(void* buffer, size_t n) override {
      if (pos_ >= bytes_->size()) return 0;
      const size_t take = std::min<uint64_t>(n, bytes_->size() - pos_);
      std::memcpy(buffer, bytes_->data() + pos_, take);
      pos_ += take;
      return static_cast<int64_t>(take);
    }
    int64_t Write(const void* buffer, size_t n) override {
      // Writes of more than a few megabytes are no part of what the targets explore.
      if (!writable_ || pos_ + n > (size_t{16} << 20)) return -1;
      if (bytes_->size() < pos_ + n) bytes_->resize(pos_ + n);
      if (n) std::memcpy(bytes_->data() + pos_, buffer, n);
      pos_ += n;
      return static_cast<int64_t>(n);
    }
    bool Seek(uint64_t position) override {
      pos_ = position;
      return true;
    }
    uint64_t Tell() override { return pos_; }
    uint64_t Size() override { return bytes_->size(); }
    bool Flush() override { return writable_; }
    bool Truncate(uint64_t size) override {
      if (!writable_ || size > (size_t{16} << 20)) return false;
      bytes_->resize(size);
      return true;
    }
    bool LockRange(uint64_t, uint64_t) override { return true; }
    bool UnlockRange(uint64_t, uint64_t) override { return true; }

   private:
    Bytes bytes_;
    bool writable_;
    uint64_t pos_ = 0;
  };

  std::map<std::string, Bytes> files_;
  std::set<std::string> folders_;
};

// The headless platform with its files in memory. The game directory is /game.
class FuzzPlatform : public platform::headless::HeadlessPlatform {
 public:
  FuzzPlatform() : HeadlessPlatform(Options()) {}
  platform::Files& files() override { return files_; }
  MemoryFiles& memory() { return files_; }

 private:
  static platform::headless::HeadlessOptions Options() {
    platform::headless::HeadlessOptions options;
    options.program_path = "/game/nem";
    options.keep_records = false;
    return options;
  }

  MemoryFiles files_;
};

}  // namespace nem::fuzz
