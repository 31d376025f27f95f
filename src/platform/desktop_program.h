// What the desktop program does before and around the engine, kept apart from SDL so that it
// can be tested: which folder holds the game, ending cleanly on a termination signal, and the
// program's own icon.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace nem::platform {

// How the program was started: its first argument as given, the working folder, $PATH.
struct Invocation {
  std::string argv0;
  std::string cwd;
  std::string path_env;
};

// The game folder of `nem [GAME_DIR]` as an absolute path without a trailing '/'. With a folder
// argument that folder (relative to the working folder); without one, the folder the program
// was started from as it was named: a link to the program plays the folder of the link. A name
// without '/' is looked up in $PATH as the shell did. `is_directory` and `is_executable` ask the
// file system (tests pass their own).
template <class IsDirectory, class IsExecutable>
Result<std::string> ResolveGameFolder(const Invocation& how, const std::vector<std::string>& args,
                                      IsDirectory&& is_directory, IsExecutable&& is_executable);

// The same on the real file system.
Result<std::string> ResolveGameFolder(const Invocation& how, const std::vector<std::string>& args);

// An absolute, lexically normal form of `path` taken relative to `base` (no link is followed).
std::string AbsoluteFolder(std::string_view base, std::string_view path);

// Termination requests (SIGTERM at logout or from `kill`, SIGINT, SIGHUP) turned into a flag
// that the platform's message pump reads: the program then ends as after a confirmed quit, with
// its files written, and asks nothing. A signal handler can reach no object, so the flag is the
// one process-wide value; while the watch is installed a signal no longer ends the process.
class TerminationWatch {
 public:
  TerminationWatch();   // installs the handlers
  ~TerminationWatch();  // puts the earlier handlers back
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

  // Whether a termination signal arrived since the watch was installed.
  bool requested() const;
};

// The program's icon, size x size BGRA pixels (straight alpha), drawn here rather than stored.
std::vector<uint32_t> ProgramIcon(int32_t size);

// ---------------------------------------------------------------------------------------------

template <class IsDirectory, class IsExecutable>
Result<std::string> ResolveGameFolder(const Invocation& how, const std::vector<std::string>& args,
                                      IsDirectory&& is_directory, IsExecutable&& is_executable) {
  if (args.size() > 1) return Failure("usage: nem [GAME_DIR]");
  if (args.size() == 1) {
    if (args[0].empty()) return Failure("nem: the game folder name is empty");
    const std::string folder = AbsoluteFolder(how.cwd, args[0]);
    if (!is_directory(folder)) return Failure("nem: " + args[0] + " is not a folder");
    return folder;
  }
  std::string program = how.argv0;
  if (program.empty()) return Failure("nem: the program's own name is not known; name the game folder");
  if (program.find('/') == std::string::npos) {
    // Found through $PATH: the first entry that holds an executable of that name (an empty
    // entry is the working folder).
    std::string found;
    std::string_view rest = how.path_env;
    while (found.empty()) {
      const size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      const std::string candidate = AbsoluteFolder(how.cwd, entry.empty() ? "." : entry) + "/" + program;
      if (is_executable(candidate)) found = candidate;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
    if (found.empty()) return Failure("nem: cannot find " + program + " in $PATH; name the game folder");
    program = found;
  }
  const std::string absolute = AbsoluteFolder(how.cwd, program);
  const size_t slash = absolute.rfind('/');
  return slash == 0 ? std::string("/") : absolute.substr(0, slash);
}

}  // namespace nem::platform
