// The factory of the real system screens, for the programs and the tests that run whole games.
#pragma once

#include <memory>

#include "app/nem_base.h"
#include "screens/modes.h"

namespace nem {

inline void AddModeParts(EngineParts& parts) {
  parts.modes = [](const EngineServices& s) -> std::unique_ptr<IModes> {
    if (s.mode_host == nullptr) return nullptr;
    return std::make_unique<Modes>(s.platform, s.flags, s.messages, s.loop, *s.mode_host);
  };
}

}  // namespace nem
