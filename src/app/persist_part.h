// The program's persistence part: the system, global-variable and read-text files of the game's
// save folder.
#pragma once

#include <memory>

#include "app/nem_base.h"
#include "core/persist.h"

namespace nem {

// The factory for EngineParts::persist.
std::unique_ptr<IPersistence> MakePersistence(const EngineServices& services);

}  // namespace nem
