// One row of the script command table: the number the interpreter dispatches on, the name
// scripts write, what running it means to the interpreter, and the handler.
#pragma once

#include <cstdint>
#include <string_view>

namespace nem {

class CNemBase;
using CommandHandler = void (*)(CNemBase&);

enum CommandFlag : uint32_t {
  kCmdSuspends = 1,        // the step ends after it (waits, transitions)
  kCmdChangesPicture = 2,  // sets the picture-change mark
  kCmdTransition = 4,      // clears the picture-change and transition marks
  kCmdNoOp = 8,            // named, and does nothing by design
};

struct CommandRow {
  int number;
  std::string_view name;
  uint32_t flags;
  CommandHandler handler;  // null: not supported yet (unless kCmdNoOp)
};

}  // namespace nem
