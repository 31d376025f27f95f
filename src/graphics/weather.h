// Weather: 64 particles of snow, rain or petals drifting over the picture, drawn with the
// overlay on top of the composed scene. The particle pictures are drawn by the program itself.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/buffer.h"

namespace nem {

struct WeatherParticle {
  int32_t x = 0, y = 0;
  int32_t x0 = 0, y0 = 0;  // start position, taken again when it leaves the bottom
  int32_t width = 0, height = 0;
  int32_t big = 0;
  int32_t counter = 0;  // 0 ... 15
  int32_t frame = 0;
  int32_t phase = 0;  // 0 ... 64, into the wave table
};

class Weather {
 public:
  static constexpr int kParticles = 64;
  enum State : int32_t { kOff = 0, kFalling = 1, kFading = 2 };

  // Draws the six particle pictures and places the particles. `effects_off` is the player's
  // screen-effects-off setting: while it is 1 nothing is drawn or moved (null: never off).
  explicit Weather(const int32_t* effects_off = nullptr);

  // The `fall` command: 1, 2, 3 start snow, rain or petals at full opacity; 0 lets falling
  // weather fade out; anything else does nothing.
  void Fall(int32_t n);
  // Draws the particles onto `screen`; with `advance` they move first and a fading weather
  // loses a quarter of its opacity.
  void Draw(CBuffer& screen, bool advance);
  // Loading a saved game: state 1 starts `kind` (below 0 taken as 2, above 2 as 0), state 2
  // turns falling weather into fading, 0 switches it off.
  void Restore(int32_t state, int32_t kind);
  void Off() { state_ = kOff; }

  int32_t state() const { return state_; }
  int32_t kind() const { return kind_; }
  int32_t opacity() const { return opacity_; }
  const std::array<WeatherParticle, kParticles>& particles() const { return particles_; }
  void set_effects_off(const int32_t* effects_off) { effects_off_ = effects_off; }

  // Frame size and frame count of each picture: small snow, rain, petals, then the big ones.
  struct Picture {
    int32_t width, height, frames;
  };
  static const std::array<Picture, 6>& Pictures();

 private:
  void Place();
  bool Move(WeatherParticle& p, const Picture& picture);

  int32_t state_ = kOff;
  int32_t opacity_ = 0;
  int32_t kind_ = 0;
  std::array<WeatherParticle, kParticles> particles_{};
  std::array<CBuffer, 6> pictures_;
  const int32_t* effects_off_ = nullptr;
};

}  // namespace nem
