// nemtool: the data tools of a game maker or translator, one subcommand family per file.
#include <CLI/CLI.hpp>
#include <iostream>

#include "nemtool/families.h"

int main(int argc, char** argv) {
  CLI::App app{"nemtool: archives, Huffman coding, pictures, scripts and Shift-JIS text of nem games"};
  app.require_subcommand(1);
  nem::tool::AddAosCommands(app);
  nem::tool::AddCmpCommands(app);
  nem::tool::AddPicCommands(app);
  nem::tool::AddScrCommands(app);
  nem::tool::AddSjisCommands(app);
  nem::tool::AddListCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "nemtool: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
