// Plugs every family of script commands into the interpreter's command table.
#include "app/command_families.h"

#include "app/nem_base.h"
#include "graphics/scene_commands.h"

namespace nem {

void RegisterCommandFamilies(CNemBase& nem) { RegisterSceneCommands(nem.script); }

}  // namespace nem
