// What the subsystems ask of the running program while they wait inside a command (raster end,
// pattern waits, timed waits): the clock, one pass of the message pump, the pointer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/platform.h"

namespace nem {

class IEngineLoop {
 public:
  virtual ~IEngineLoop() = default;
  // The one millisecond clock of all timing.
  virtual uint32_t Ticks() = 0;
  // One message and the pacing sleep; false once the program ends.
  virtual bool PumpMessage() = 0;
  // Client coordinates to the 1280 x 720 game picture.
  virtual void ClientToGame(platform::Point& point) const = 0;
  // Whether the player presses a mouse button, decide or cancel now (ends a wait early).
  virtual bool PlayerInterrupts() = 0;
  // Whether the Ctrl action (skip while held) is held now.
  virtual bool ControlHeld() { return false; }
  // The processor flag the pixel code reads (1 when the vector path may be used).
  virtual const int& VectorFlag() const = 0;
  // The content switch (0 or 1): system setting, its menu check mark and the global `Mode01`.
  virtual void ApplyContentSwitch(int value) = 0;
  // The slot writer and the slot loader of saved games (slots 0 ... 99, 100 the quick slot), for
  // the save and load screens and the quick commands. SaveGame takes the thumbnail (560 x 315
  // pixels, or none) and the save screen's comment; LoadGame asks first when `confirm` is 1.
  // Both return 1 on success, 0 otherwise.
  virtual int SaveGame(int /*slot*/, std::span<const uint32_t> /*thumbnail*/, std::string_view /*comment*/) {
    return 0;
  }
  virtual int LoadGame(int /*slot*/, int /*confirm*/) { return 0; }
  // Moves the pointer to a point of the game picture (gliding there when the player's setting
  // asks for it).
  virtual void MovePointer(int32_t x, int32_t y) { (void)x, (void)y; }
};

}  // namespace nem
