/*
 * Fills a set of factories for the engine's screens, saved data, sound and text; no part is built
 * until its factory is called with the engine's services.
 */
#include "app/game_parts.h"

#include <memory>

#include "app/mode_parts.h"
#include "app/persist_part.h"
#include "audio/sound_system.h"
#include "text/text_system.h"

namespace nem {

EngineParts GameParts() {
  EngineParts parts;
  AddModeParts(parts);
  parts.persist = MakePersistence;
  parts.sound = [](const EngineServices& s) {
    return std::make_unique<audio::SoundSystem>(s.platform, s.flags, s.messages, s.resources);
  };
  parts.text = [](const EngineServices& s) {
    return std::make_unique<TextSystem>(s.platform, s.flags, s.messages, s.resources, s.loop, s.graphics);
  };
  return parts;
}

}  // namespace nem
