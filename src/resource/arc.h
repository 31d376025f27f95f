// Reader of one .AOS archive: a 273-byte header, an index of 40-byte entries (name of at most 31
// characters, offset from the data start, size), and the members' bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace nem {

class CArc {
 public:
  static constexpr size_t kHeaderSize = 273;
  static constexpr size_t kEntrySize = 40;
  static constexpr uint32_t kDefaultPiece = 32768;

  CArc() = default;
  explicit CArc(platform::Files* files) : files_(files) {}
  void SetFiles(platform::Files* files) { files_ = files; }

  bool Open(std::string_view path, bool sector_flag = false);
  bool Reopen();
  bool Close();
  int64_t Read(void* buffer, uint32_t bytes);
  int GetCount() const;
  int Find(std::string_view name);
  int64_t GetSize(std::string_view name);
  int64_t ReadMember(std::string_view name, void* buffer);
  // The same, but -1 without reading when the member does not fit `buffer`.
  int64_t ReadMember(std::string_view name, std::span<uint8_t> buffer);
  // Positions the archive's file at the member's first byte and hands it out (nullptr when
  // missing); `offset`/`size` receive the member's place.
  platform::File* SeekMember(std::string_view name, uint64_t* offset = nullptr, uint32_t* size = nullptr);
  uint32_t SetPieceSize(char drive_letter);

  bool IsOpen() const { return file_ != nullptr; }
  int cursor() const { return cursor_; }
  std::string EntryName(int index) const;
  uint32_t EntryOffset(int index) const;
  uint32_t EntrySize(int index) const;
  uint32_t data_start() const;
  // Whether the entry's bytes lie wholly inside the open archive file (false when it is closed),
  // so a damaged index never makes a reader allocate for bytes the file cannot hold.
  bool MemberInFile(int index) const;
  const std::string& path() const { return path_; }

 private:
  bool SeekTo(uint64_t position);

  platform::Files* files_ = nullptr;
  uint8_t header_[kHeaderSize] = {};
  std::unique_ptr<platform::File> file_;
  std::vector<uint8_t> index_;
  int cursor_ = 0;
  uint32_t piece_size_ = 0;
  std::string path_;
};

}  // namespace nem
