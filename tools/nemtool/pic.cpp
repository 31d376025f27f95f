#include <CLI/CLI.hpp>

#include "nemtool/families.h"

namespace nem::tool {

void AddPicCommands(CLI::App& app) {}

}  // namespace nem::tool
