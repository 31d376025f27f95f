// Sound files of any bytes: WAVE headers and data, Ogg Vorbis streams (as a loose file and as an
// archive member window) and lip-sync files must be read without leaving their buffers.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_decoder.h"

namespace {

// An in-memory file service holding the one archive under test.
class MemoryFile : public nem::platform::File {
 public:
  explicit MemoryFile(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  int64_t Read(void* buffer, size_t n) override {
    if (pos_ >= bytes_.size()) return 0;
    // The test above keeps pos_ below the size, so this subtraction cannot wrap. With 10 bytes and
    // pos_ at 8, a request for 4 copies 2.
    const size_t take = std::min(n, bytes_.size() - static_cast<size_t>(pos_));
    std::memcpy(buffer, bytes_.data() + pos_, take);
    pos_ += take;
    return static_cast<int64_t>(take);
  }
  int64_t Write(const void*, size_t) override { return -1; }
  bool Seek(uint64_t position) override {
    // Any position is accepted, even one past the end; Read then returns 0 there, as at end of
    // file.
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
  // A reference, not a copy: the MemoryFiles that opened this file must outlive it.
  const std::vector<uint8_t>& bytes_;
  uint64_t pos_ = 0;
};

class MemoryFiles : public nem::platform::Files {
 public:
  explicit MemoryFiles(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::unique_ptr<nem::platform::File> Open(std::string_view, nem::platform::OpenMode) override {
    // Name and mode are ignored, so each open starts at position 0 of the same bytes, whichever
    // format is being tried.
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
  const std::vector<uint8_t> bytes(data, data + size);
  // Declared before the decoder and so destroyed after it, which keeps the bytes alive for files
  // the decoder still holds.
  MemoryFiles files(bytes);
  nem::audio::SoundDecoder decoder(files, [](std::string_view, std::string_view) {});
  std::vector<uint8_t> pcm(1 << 16);
  auto drain = [&](bool loop) {
    // A looping stream may never report its end, so the count bounds the work: 64 reads of up to
    // 65536 bytes, 4 MiB at most.
    for (int i = 0; i < 64 && decoder.ReadPcm(pcm.data(), pcm.size(), loop) > 0; ++i) {
    }
  };
  if (decoder.OpenWave("f.wav")) {
    drain(false);
    decoder.Seek(0);
    drain(false);
  }
  if (decoder.OpenOggFile("f.ogg")) {
    drain(true);
    decoder.Seek(decoder.loop_start());
    drain(true);
  }
  // The size test keeps size - 8 from wrapping. The two numbers add up to size - 5, so 9 bytes
  // give 3 and 1, inside the data.
  if (size > 8 && decoder.OpenOggMember("f.aos", 3, size - 8)) drain(false);
  decoder.Close();
  nem::audio::LipSync lip;
  if (lip.Parse(bytes)) {
    // The results are dropped; the times run from zero to the largest 32-bit value to try both
    // ends of the range.
    for (uint32_t t : {0u, 1u, 1000u, 0xFFFFFFFFu}) lip.MouthRests(t);
  }
  return 0;
}
