// Archive files of any bytes: opening, listing and reading members must stay inside the buffers.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "resource/arc.h"

namespace {

// An in-memory file service holding the one archive under test.
class MemoryFile : public nem::platform::File {
 public:
  explicit MemoryFile(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  int64_t Read(void* buffer, size_t n) override {
    if (pos_ >= bytes_.size()) return 0;
    const size_t take = std::min(n, bytes_.size() - static_cast<size_t>(pos_));
    std::memcpy(buffer, bytes_.data() + pos_, take);
    pos_ += take;
    return static_cast<int64_t>(take);
  }
  int64_t Write(const void*, size_t) override { return -1; }
  bool Seek(uint64_t position) override {
    pos_ = position;
    return true;
  }
  uint64_t Tell() override { return pos_; }
  uint64_t Size() override { return bytes_.size(); }
  bool Flush() override { return false; }
  bool Truncate(uint64_t) override { return false; }
  bool LockRange(uint64_t, uint64_t) override { return true; }
  bool UnlockRange(uint64_t, uint64_t) override { return true; }

 private:
  const std::vector<uint8_t>& bytes_;
  uint64_t pos_ = 0;
};

class MemoryFiles : public nem::platform::Files {
 public:
  explicit MemoryFiles(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::unique_ptr<nem::platform::File> Open(std::string_view, nem::platform::OpenMode) override {
    return std::make_unique<MemoryFile>(bytes_);
  }
  bool Exists(std::string_view) override { return true; }
  bool IsDirectory(std::string_view) override { return false; }
  bool CreateDirectory(std::string_view) override { return false; }
  bool Rename(std::string_view, std::string_view) override { return false; }
  bool Remove(std::string_view) override { return false; }
  std::vector<nem::platform::DirEntry> List(std::string_view) override { return {}; }
  std::string Resolve(std::string_view path) override { return std::string(path); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFiles files(std::vector<uint8_t>(data, data + size));
  nem::CArc arc(&files);
  if (!arc.Open("T.AOS")) return 0;
  const int count = arc.GetCount();
  for (int i = 0; i < count && i < 64; ++i) {
    const std::string name = arc.EntryName(i);
    const int64_t member = arc.GetSize(name);
    if (member < 0 || member > (1 << 20)) continue;
    std::vector<uint8_t> out(static_cast<size_t>(member));
    arc.ReadMember(name, std::span<uint8_t>(out));
    arc.SeekMember(name);
  }
  arc.Find("a");
  arc.Find("");
  return 0;
}
