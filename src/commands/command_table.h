// The one table of script commands: every named command with its number, flags and handler.
#pragma once

#include <span>

#include "core/command_row.h"

namespace nem {

// The rows in number order; numbers not listed are "dummy" and do nothing.
std::span<const CommandRow> CommandTable();
// Hands the table to the engine's interpreter, with the engine as the handlers' argument.
void InstallCommands(CNemBase& nem);

}  // namespace nem
