// Each tool family adds its subcommands to nemtool's command line.
#pragma once

namespace CLI {
class App;
}

namespace nem::tool {

void AddAosCommands(CLI::App& app);   // aos pack|list|extract
void AddCmpCommands(CLI::App& app);   // cmp encode|decode
void AddScrCommands(CLI::App& app);   // scr compile|decompile
void AddSjisCommands(CLI::App& app);  // sjis
void AddPicCommands(CLI::App& app);   // pic encode|decode

}  // namespace nem::tool
