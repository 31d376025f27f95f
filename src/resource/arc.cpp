#include "resource/arc.h"

#include <algorithm>
#include <cstring>

namespace nem {
namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// The name stored in an entry: up to its terminator, never past its 32 bytes.
std::string_view NameOf(const uint8_t* entry) {
  const char* name = reinterpret_cast<const char*>(entry);
  const void* end = std::memchr(name, 0, 32);
  return {name, end ? static_cast<size_t>(static_cast<const char*>(end) - name) : 32};
}

// Byte `i` of a zero-terminated text held as a view (0 past its end).
unsigned char CharAt(std::string_view s, size_t i) {
  return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

// The first two characters are equal, or both differ by exactly the ASCII case distance in the same
// direction: catches the same spelling and a name written wholly in the other case cheaply.
bool QuickMatch(std::string_view request, std::string_view entry) {
  const int d0 = CharAt(request, 0) - CharAt(entry, 0);
  const int d1 = CharAt(request, 1) - CharAt(entry, 1);
  return (d0 == 0 && d1 == 0) || (d0 == 32 && d1 == 32) || (d0 == -32 && d1 == -32);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The folder part of a path ('\' or '/' separated), "." when it has none.
std::string FolderOf(std::string_view path) {
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos) return ".";
  if (cut == 0) return "/";
  std::string folder(path.substr(0, cut));
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

}  // namespace

bool CArc::Open(std::string_view path, bool sector_flag) {
  file_.reset();
  path_ = std::string(path);
  if (sector_flag) SetPieceSize(path.empty() ? '\0' : path[0]);
  if (!files_) return false;
  file_ = files_->Open(path, platform::OpenMode::kRead);
  if (!file_) return false;

  const bool ok = [&] {
    if (file_->Read(header_, kHeaderSize) != static_cast<int64_t>(kHeaderSize)) return false;
    const uint32_t index_size = Le32(header_ + 8);
    // An index that claims more bytes than the file holds is damage, not a huge archive.
    if (index_size > file_->Size() - kHeaderSize) return false;
    index_.assign(index_size, 0);
    return Read(index_.data(), index_size) == static_cast<int64_t>(index_size);
  }();
  if (!ok) {
    // An archive that cannot be read whole is treated as missing: every lookup finds nothing.
    file_.reset();
    index_.clear();
    std::memset(header_, 0, sizeof header_);
    cursor_ = 0;
    return false;
  }
  cursor_ = 0;
  return true;
}

bool CArc::Reopen() {
  file_.reset();
  if (path_.empty() || !files_) return false;
  file_ = files_->Open(path_, platform::OpenMode::kRead);
  return file_ != nullptr;
}

bool CArc::Close() {
  file_.reset();
  return true;
}

int64_t CArc::Read(void* buffer, uint32_t bytes) {
  if (!file_) return -1;
  const uint32_t piece = piece_size_ ? piece_size_ : kDefaultPiece;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < bytes) {
    const uint32_t want = std::min(piece, bytes - done);
    const int64_t got = file_->Read(out + done, want);
    if (got <= 0) return -1;
    done += static_cast<uint32_t>(got);
  }
  return done;
}

int CArc::GetCount() const {
  return static_cast<int>(index_.size() / kEntrySize);
}

int CArc::Find(std::string_view name) {
  if (!file_) return -1;
  const int count = GetCount();
  // A cursor of -1 (a failed lookup stored by GetSize and friends) or past the end starts at the
  // first entry, which is where the search would wrap to anyway.
  const int start = (cursor_ >= 0 && cursor_ <= count) ? cursor_ : 0;
  auto entry_name = [&](int i) { return NameOf(index_.data() + static_cast<size_t>(i) * kEntrySize); };
  auto quick = [&](int i) {
    const std::string_view entry = entry_name(i);
    return QuickMatch(name, entry) && EqualIgnoringCase(name, entry);
  };
  auto full = [&](int i) { return EqualIgnoringCase(name, entry_name(i)); };

  for (int i = start; i < count; ++i) {
    if (quick(i)) return cursor_ = i;
  }
  for (int i = 0; i < count; ++i) {
    if (quick(i)) return cursor_ = i;
  }
  for (int i = start; i < count; ++i) {
    if (full(i)) return cursor_ = i;
  }
  for (int i = 0; i < count; ++i) {
    if (full(i)) return cursor_ = i;
  }
  cursor_ = count;
  return -1;
}

int64_t CArc::GetSize(std::string_view name) {
  cursor_ = Find(name);
  return cursor_ < 0 ? -1 : static_cast<int64_t>(EntrySize(cursor_));
}

int64_t CArc::ReadMember(std::string_view name, void* buffer) {
  cursor_ = Find(name);
  if (cursor_ < 0) return -1;
  if (!SeekTo(static_cast<uint64_t>(data_start()) + EntryOffset(cursor_))) return -1;
  return Read(buffer, EntrySize(cursor_));
}

int64_t CArc::ReadMember(std::string_view name, std::span<uint8_t> buffer) {
  cursor_ = Find(name);
  if (cursor_ < 0 || EntrySize(cursor_) > buffer.size()) return -1;
  if (!SeekTo(static_cast<uint64_t>(data_start()) + EntryOffset(cursor_))) return -1;
  return Read(buffer.data(), EntrySize(cursor_));
}

platform::File* CArc::SeekMember(std::string_view name, uint64_t* offset, uint32_t* size) {
  cursor_ = Find(name);
  if (cursor_ < 0) return nullptr;
  const uint64_t position = static_cast<uint64_t>(data_start()) + EntryOffset(cursor_);
  if (!SeekTo(position)) return nullptr;
  if (offset) *offset = position;
  if (size) *size = EntrySize(cursor_);
  return file_.get();
}

uint32_t CArc::SetPieceSize(char drive_letter) {
  // There are no drive letters here: the file system that holds the archive's folder stands in
  // for the drive, and its fundamental block size for the bytes per sector.
  if (!files_) return 0;
  const uint32_t block = files_->BlockSize(path_.empty() ? std::string("/") : FolderOf(path_));
  if (block == 0) return 0;
  piece_size_ = block;
  return piece_size_;
}

std::string CArc::EntryName(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return std::string(NameOf(index_.data() + static_cast<size_t>(index) * kEntrySize));
}

uint32_t CArc::EntryOffset(int index) const {
  if (index < 0 || index >= GetCount()) return 0;
  return Le32(index_.data() + static_cast<size_t>(index) * kEntrySize + 32);
}

uint32_t CArc::EntrySize(int index) const {
  if (index < 0 || index >= GetCount()) return 0;
  return Le32(index_.data() + static_cast<size_t>(index) * kEntrySize + 36);
}

uint32_t CArc::data_start() const {
  return Le32(header_ + 4);
}

bool CArc::MemberInFile(int index) const {
  if (!file_ || index < 0 || index >= GetCount()) return false;
  const uint64_t end = static_cast<uint64_t>(data_start()) + EntryOffset(index) + EntrySize(index);
  return end <= file_->Size();
}

// One 64-bit move: the member position is data start + offset, each an unsigned 32-bit number,
// so it may lie anywhere below 8 GiB and is never truncated.
bool CArc::SeekTo(uint64_t position) {
  return file_ && file_->Seek(position);
}

}  // namespace nem
