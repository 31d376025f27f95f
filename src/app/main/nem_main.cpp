// The desktop program: `nem [GAME_DIR]`. Without an argument the game is the folder the program
// was started from, as it was named (a link to the program plays the folder of the link).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/game_parts.h"
#include "app/nem_base.h"
#include "platform/desktop_program.h"
#include "platform/sdl/sdl_platform.h"

namespace {

std::string ReadLink(const char* path) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(path, target.data(), target.size());
  if (n <= 0 || static_cast<size_t>(n) >= target.size()) return {};
  target.resize(static_cast<size_t>(n));
  return target;
}

std::string WorkingFolder() {
  std::string cwd(4096, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return "/";
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  return cwd;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nem::platform;
  Invocation how;
  how.argv0 = argc > 0 && argv[0] ? argv[0] : "";
  how.cwd = WorkingFolder();
  if (const char* path = std::getenv("PATH")) how.path_env = path;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") {
      std::puts("usage: nem [GAME_DIR]\n  plays the game in GAME_DIR, or in the folder nem was started from");
      return 0;
    }
  }
  nem::Result<std::string> folder = ResolveGameFolder(how, args);
  if (!folder && args.empty()) {
    // Started under a name that cannot be followed back: the folder of the program file itself.
    const std::string own = ReadLink("/proc/self/exe");
    if (!own.empty()) folder = own.substr(0, own.rfind('/'));
  }
  if (!folder) {
    std::fprintf(stderr, "%s\n", folder.error().c_str());
    return 2;
  }

  // Installed before SDL starts, so that SDL leaves these signals to the program.
  TerminationWatch termination;
  // The engine takes its game folder as the folder of its program file.
  nem::platform::sdl::SdlPlatform platform(*folder + "/nem", &termination);
  if (!platform.ok()) return 1;
  nem::CAppBase app(platform, nem::GameParts());
  return app.Main();
}
