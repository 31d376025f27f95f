// Plugs every family of script commands into the interpreter's command table.
#include "app/command_families.h"

#include "app/nem_base.h"
#include "graphics/scene_commands.h"
#include "graphics/screen_looks.h"
#include "graphics/script_buttons.h"

namespace nem {

void RegisterCommandFamilies(CNemBase& nem) {
  RegisterSceneCommands(nem.script);
  RegisterLookCommands(nem.script);
  RegisterButtonCommands(nem.script);
}

}  // namespace nem
