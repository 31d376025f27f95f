// File names from game data and saved games, on names of any bytes.
//   - The name check: a name is accepted exactly when SafeJoin joins it, and an accepted name,
//     joined to its folder and resolved by the real file service, never leaves that folder.
//   - FilePath: a path is cut into drive, folder, name and extension that put together give it
//     back, every change keeps the 260-byte bound, and a refused change leaves the path as it was.
// Input: a mode byte, a path up to a line break, then a name.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/posix_files.h"
#include "resource/file_path.h"
#include "resource/resources.h"

namespace {

using nem::fuzz::Check;

// A real, empty picture folder, so the file service resolves names against a real directory.
struct Folder {
  std::string root;
  Folder() {
    char pattern[] = "/tmp/nem-fuzz-names-XXXXXX";
    Check(::mkdtemp(pattern) != nullptr);
    root = pattern;
    Check(::mkdir((root + "/GRP").c_str(), 0755) == 0);
  }
  ~Folder() {
    ::rmdir((root + "/GRP").c_str());
    ::rmdir(root.c_str());
  }
};

// `path` (an OS path from the file service) lies in `base` or below it: walking its components
// after `base`, ".." never climbs above the start.
bool Inside(const std::string& path, const std::string& base) {
  if (path == base) return true;
  if (!path.starts_with(base + "/")) return false;
  int depth = 0;
  size_t start = base.size() + 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

void CheckParts(const nem::FilePath& p) {
  Check(p.full().size() <= nem::FilePath::kMaxPath);
  Check(p.drive() + p.directory() + p.name() + p.extension() == p.full());
}

void CheckPath(std::string_view text, std::string_view name, uint8_t mode) {
  nem::FilePath path;
  const bool set = path.Set(text);
  Check(set == (text.size() <= nem::FilePath::kMaxPath));
  if (!set) return;
  Check(path.full() == text);
  CheckParts(path);
  const std::string before = path.full();
  bool changed = false;
  switch (mode % 3) {
    case 0:
      changed = path.SetFileName(name);
      break;
    case 1:
      changed = path.AppendFolder(name);
      break;
    default:
      changed = path.SetExtension(name);
      break;
  }
  CheckParts(path);
  if (!changed) Check(path.full() == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  static nem::platform::PosixFiles files;
  static const nem::Resources resources(files, nullptr);
  nem::fuzz::Reader in(data, size);
  const uint8_t mode = in.Byte();
  const std::string text = in.Line(400);
  const auto rest = in.Rest();
  const std::string name(rest.begin(), rest.end());

  CheckPath(text, name, mode);

  // The engine writes its folders with '\'; the name is joined the way the picture loader does.
  const std::string grp = mode & 4 ? folder.root + "\\GRP\\" : folder.root + "\\GRP";
  const bool accepted = nem::Resources::CheckName(name).has_value();
  auto joined = resources.SafeJoin(grp, name);
  Check(joined.has_value() == accepted);
  if (accepted) Check(Inside(files.Resolve(*joined), files.Resolve(grp)));
  return 0;
}
