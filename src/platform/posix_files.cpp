#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/sjis.h"

namespace nem::platform {
namespace {

std::string ComponentForOs(std::string_view component) {
  if (IsValidUtf8(component)) return std::string(component);
  return SjisToUtf8(component);
}

// Splits on both separators; empty components and "." are dropped. A Shift-JIS character is
// taken whole, so a second byte of 0x5C (as in 表 or ソ) is not read as a separator; UTF-8
// sequences are taken whole first, since their bytes are never separators either.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size();) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      std::string_view part = path.substr(start, i - start);
      if (!part.empty() && part != ".") parts.push_back(ComponentForOs(part));
      start = ++i;
      continue;
    }
    if (const size_t n = Utf8SequenceLength(path, i); n > 1) {
      i += n;
    } else if (IsSjisLead(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      i += 2;
    } else {
      ++i;
    }
  }
  return parts;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder == "/") return "/" + name;
  return folder + "/" + name;
}

// The entry of `folder` whose name equals `name` without regard to ASCII case; the first in
// byte order when several do, so the choice does not depend on the directory's order.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool have = false;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (EqualsIgnoreAsciiCase(candidate, name) && (!have || candidate < found)) {
      found = std::string(candidate);
      have = true;
    }
  }
  ::closedir(dir);
  return have;
}

class PosixFile : public File {
 public:
  PosixFile(int fd, bool writable) : fd_(fd), writable_(writable) {}
  ~PosixFile() override { ::close(fd_); }

  int64_t Read(void* buffer, size_t bytes) override {
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < bytes) {
      const ssize_t n = ::read(fd_, out + done, bytes - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
  }

  int64_t Write(const void* buffer, size_t bytes) override {
    size_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < bytes) {
      const ssize_t n = ::write(fd_, in + done, bytes - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
  }

  bool Seek(uint64_t position) override {
    return ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
  }

  uint64_t Tell() override {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<uint64_t>(at);
  }

  uint64_t Size() override {
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }

  bool Flush() override { return ::fsync(fd_) == 0; }
  bool Truncate(uint64_t size) override { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }
  bool LockRange(uint64_t offset, uint64_t length) override { return SetLock(offset, length, true); }
  bool UnlockRange(uint64_t offset, uint64_t length) override { return SetLock(offset, length, false); }

 private:
  // Locks belong to this open file, as the engine expects of a file handle: two handles of one
  // process exclude each other, and closing another handle of the same file keeps this lock.
  bool SetLock(uint64_t offset, uint64_t length, bool lock) {
    if (length == 0) return true;
    struct flock fl {};
    fl.l_type = static_cast<short>(lock ? (writable_ ? F_WRLCK : F_RDLCK) : F_UNLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINVAL) return false;
    return ::fcntl(fd_, F_SETLK, &fl) == 0;  // kernels without per-handle locks
  }

  int fd_;
  bool writable_;
};

}  // namespace

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string PosixFiles::Resolve(std::string_view path) {
  const std::vector<std::string> parts = SplitPath(path);
  std::string current = "/";
  if (path.empty() || (path[0] != '/' && path[0] != '\\')) {
    // A relative path (tools and tests) starts at the working folder.
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) current = cwd;
  }
  bool resolving = true;
  for (const std::string& part : parts) {
    if (part == "..") {
      // Kept literally: the OS resolves it against what came before.
      current = Join(current, part);
      continue;
    }
    std::string candidate = Join(current, part);
    if (resolving && !PathExists(candidate)) {
      std::string found;
      if (FindIgnoringCase(current, part, found)) {
        candidate = Join(current, found);
      } else {
        resolving = false;  // the rest is missing: kept as given
      }
    }
    current = std::move(candidate);
  }
  return current;
}

std::unique_ptr<File> PosixFiles::Open(std::string_view path, OpenMode mode) {
  int flags = O_CLOEXEC;
  bool writable = true;
  switch (mode) {
    case OpenMode::kRead:
      flags |= O_RDONLY;
      writable = false;
      break;
    case OpenMode::kReadWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::kCreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
    case OpenMode::kCreateAlways:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case OpenMode::kOpenAlways:
      flags |= O_RDWR | O_CREAT;
      break;
  }
  const std::string os_path = Resolve(path);
  int fd;
  do {
    fd = ::open(os_path.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, writable);
}

bool PosixFiles::Exists(std::string_view path) {
  struct stat st;
  return ::stat(Resolve(path).c_str(), &st) == 0;
}

bool PosixFiles::IsDirectory(std::string_view path) {
  struct stat st;
  return ::stat(Resolve(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFiles::CreateDirectory(std::string_view path) {
  const std::string os_path = Resolve(path);
  if (::mkdir(os_path.c_str(), 0755) == 0) return true;
  struct stat st;
  return errno == EEXIST && ::stat(os_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFiles::Rename(std::string_view from, std::string_view to) {
  const std::string target = Resolve(to);
  if (::rename(Resolve(from).c_str(), target.c_str()) != 0) return false;
  // Flush the folder too, so the new name itself survives a crash.
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool PosixFiles::Remove(std::string_view path) {
  const std::string os_path = Resolve(path);
  struct stat st;
  if (::lstat(os_path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) ? ::rmdir(os_path.c_str()) == 0 : ::unlink(os_path.c_str()) == 0;
}

std::vector<DirEntry> PosixFiles::List(std::string_view directory) {
  std::vector<DirEntry> entries;
  const std::string folder = Resolve(directory);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return entries;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    DirEntry out;
    // The engine compares names in Shift-JIS; a name that has no Shift-JIS form keeps its bytes.
    if (!Utf8ToSjisStrict(name, out.name)) out.name = std::string(name);
    struct stat st;
    if (::stat(Join(folder, std::string(name)).c_str(), &st) == 0) {
      out.is_directory = S_ISDIR(st.st_mode);
      out.size = static_cast<uint64_t>(st.st_size);
      out.mtime = static_cast<int64_t>(st.st_mtime);
    }
    entries.push_back(std::move(out));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

uint32_t PosixFiles::BlockSize(std::string_view folder) {
  // The file system's fundamental block size (the unit space is given out in).
  struct statvfs info {};
  const std::string os_path = Resolve(folder.empty() ? std::string_view("/") : folder);
  if (::statvfs(os_path.c_str(), &info) != 0) return 0;
  const unsigned long block = info.f_frsize ? info.f_frsize : info.f_bsize;
  if (block == 0 || block > 0xFFFFFFFFul) return 0;
  return static_cast<uint32_t>(block);
}

}  // namespace nem::platform
