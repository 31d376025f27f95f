// The pointer-glide thread: moves the system pointer smoothly to a target the game chose for the
// player (the first choice, a dialog's default button).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "platform/threading.h"

namespace nem {

// Glide fields, client coordinates.
struct GlideState {
  int32_t target_x = 0, target_y = 0;
  int32_t current_x = 0, current_y = 0;
  bool gliding = false;
};

// One 33 ms step: each axis moves by 0.466 of the distance left (truncated toward zero) and
// snaps onto the target once less than one pixel would be moved. Ends the glide on the target.
void GlideStep(GlideState& glide);

class CMouse : public CThread {
 public:
  explicit CMouse(platform::Platform& platform);
  ~CMouse() override;

  // Begins a glide from `current` to `target` (client coordinates).
  void Glide(platform::Point target, platform::Point current);
  void Cancel();
  GlideState state();

  // The glide loop: one step every 33 ms until the stop event is signalled.
  void Run() override;

 private:
  platform::Platform& platform_;
  GlideState glide_;
};

}  // namespace nem
