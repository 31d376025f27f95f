// The desktop program: takes no arguments; its game directory is the folder of the program file.
#include <unistd.h>

#include <string>

#include "app/app_base.h"
#include "platform/sdl/sdl_platform.h"

namespace {

std::string OwnPath() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
  path.resize(static_cast<size_t>(n));
  return path;
}

}  // namespace

int main() {
  nem::platform::sdl::SdlPlatform platform(OwnPath());
  if (!platform.ok()) return 1;
  nem::CAppBase app(platform);
  return app.Main();
}
