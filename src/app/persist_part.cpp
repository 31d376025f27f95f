#include "app/persist_part.h"

#include "graphics/graphics.h"
#include "persist/persistence.h"
#include "script/script_engine.h"

namespace nem {

std::unique_ptr<IPersistence> MakePersistence(const EngineServices& services) {
  // The script engine is made after the parts; its globals are reached through the graphics,
  // which the engine sets before its start-up reads the files.
  return std::make_unique<Persistence>(
      services.platform.files(), services.messages, services.resources, [&services]() -> VarTable* {
        return services.graphics ? &services.graphics->script.globals : nullptr;
      });
}

}  // namespace nem
