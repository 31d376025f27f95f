// The maker's logo at start-up: two pictures, each faded in from black and out to black, with
// the spoken brand call; decide, the skip input and cancel cut it short.
#pragma once

#include "graphics/buffer.h"
#include "screens/prog_mode.h"

namespace nem {

class CBlandLogo final : public IProgMode {
 public:
  explicit CBlandLogo(ModeContext& context) : IProgMode(context) {}

  int Execute();

  void Enter() override;
  void Frame() override;
  void OnDecide() override;
  void OnSkipKey() override;

 private:
  // Fade the back surface in from black through the scaling rows 8, 16, ... 248, or the front
  // screen out to black through 240, 224, ... 16 and then black. Each step lasts at least 15 ms;
  // skip held shows the end at once, cancel held stops and ends the screen. False when the
  // screen is to end.
  bool FadeFromBlack();
  bool FadeToBlack();
  bool Step(const CBuffer& source, int row);
  // Holds the picture; 0 to go on, 1 when cancel ended the screen, -1 when the pump ended.
  int Hold(bool until_voice_ends);

  CBuffer back_, secondary_;
};

}  // namespace nem
