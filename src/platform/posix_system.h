// Desktop services shared by the platform implementations: the single-instance lock and opening
// an address with the desktop's default handler.
#pragma once

#include <string>
#include <string_view>

namespace nem::platform {

// An advisory lock (flock) on the file "<name>.lock" in $XDG_RUNTIME_DIR, else /tmp. The lock
// goes away with the process, so a crashed copy never blocks the next start.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // false when another holder has it (or the lock file cannot be opened).
  bool Acquire(std::string_view name);
  void Release();
  bool held() const { return fd_ >= 0; }

  // The lock file's path for a name (characters other than letters, digits, '_', '-' and '.'
  // become '_', so a name can never point into another folder).
  static std::string PathFor(std::string_view name);

 private:
  int fd_ = -1;
};

// Runs `xdg-open TARGET` with an argument vector (never a shell) and reaps it in the background.
// `target` is UTF-8. A target that starts with '-' is refused, as xdg-open would read it as an
// option.
bool OpenWithDesktop(std::string_view target);

}  // namespace nem::platform
