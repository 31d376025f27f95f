/*
 * Saves and loads whole files under a range lock. A save goes to a temporary file beside the
 * target and replaces it by renaming, so the target path is touched only once the new bytes are
 * written and flushed. A load gives back all the bytes or nullopt, never a part.
 */
#include "persist/file_store.h"

namespace nem {

bool WriteFileSafely(platform::Files& files, std::string_view path, std::span<const uint8_t> bytes) {
  const std::string temporary = std::string(path) + ".tmp";
  bool ok = false;
  {
    // The inner scope closes the file before it is renamed or removed.
    std::unique_ptr<platform::File> file = files.Open(temporary, platform::OpenMode::kCreateAlways);
    if (!file) return false;
    // An empty file still locks one byte, so the range is never zero long.
    const uint64_t range = bytes.empty() ? 1 : bytes.size();
    if (file->LockRange(0, range)) {
      const int64_t written = bytes.empty() ? 0 : file->Write(bytes.data(), bytes.size());
      ok = written == static_cast<int64_t>(bytes.size()) && file->Truncate(bytes.size()) && file->Flush();
      file->UnlockRange(0, range);
    }
  }
  // The rename also flushes the folder, so the new name survives a crash too.
  if (ok && files.Rename(temporary, path)) return true;
  files.Remove(temporary);
  return false;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(platform::Files& files, std::string_view path) {
  std::unique_ptr<platform::File> file = files.Open(path, platform::OpenMode::kRead);
  if (!file) return std::nullopt;
  const uint64_t size = file->Size();
  if (size > (uint64_t{1} << 30)) return std::nullopt;  // no saved-data file comes near this
  const uint64_t range = size ? size : 1;
  if (!file->LockRange(0, range)) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // An empty file skips the read and yields an empty vector, distinct from nullopt; a short read
  // counts as failure.
  const bool ok =
      size == 0 || (file->Seek(0) && file->Read(bytes.data(), bytes.size()) == static_cast<int64_t>(size));
  file->UnlockRange(0, range);
  if (!ok) return std::nullopt;
  return bytes;
}

}  // namespace nem
