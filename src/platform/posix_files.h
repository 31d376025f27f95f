// platform::Files over POSIX. Both '\' and '/' separate folders; a name that does not exist with
// its exact spelling is looked up in its folder without regard to ASCII case (the folder is
// scanned on every such lookup, so nothing can go stale). Each path component that is not valid
// UTF-8 is taken as Shift-JIS and converted for the OS, so a UTF-8 game directory and Shift-JIS
// names from the game's data can be joined in one path.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace nem::platform {

class PosixFiles : public Files {
 public:
  std::unique_ptr<File> Open(std::string_view path, OpenMode mode) override;
  bool Exists(std::string_view path) override;
  bool IsDirectory(std::string_view path) override;
  bool CreateDirectory(std::string_view path) override;
  bool Rename(std::string_view from, std::string_view to) override;
  bool Remove(std::string_view path) override;
  std::vector<DirEntry> List(std::string_view directory) override;
  std::string Resolve(std::string_view path) override;
  uint32_t BlockSize(std::string_view folder) override;
};

// ASCII-only case-insensitive comparison (bytes above 0x7F compare exactly).
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace nem::platform
