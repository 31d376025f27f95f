#include "platform/posix_system.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace nem::platform {

std::string InstanceLock::PathFor(std::string_view name) {
  // The user's own runtime folder; failing that the shared /tmp, where the user's number in the
  // name keeps another user's lock from stopping this user's game.
  std::string folder = "/tmp/" + std::to_string(::getuid()) + "-";
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
    folder = std::string(runtime) + "/";
  std::string file;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-' || c == '.';
    file += plain ? c : '_';
  }
  if (file.empty() || file.find_first_not_of('.') == std::string::npos) file = "_" + file;
  return folder + file + ".lock";
}

bool InstanceLock::Acquire(std::string_view name) {
  if (fd_ >= 0) return true;
  const std::string path = PathFor(name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

bool OpenWithDesktop(std::string_view target) {
  if (target.empty() || target.front() == '-') return false;
  std::string program = "xdg-open";
  std::string argument(target);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid;
  if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // The handler may run for a long time; a detached waiter keeps it from lingering as a zombie.
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace nem::platform
