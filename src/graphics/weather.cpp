/*
 * Makes six sprite strips by formula and moves 64 particles that pick from them by size and kind.
 * The constructor fills the strips and the start positions; Fall or Restore then sets the kind and
 * state, and Draw fades, moves and blits the particles. The lookups use 3 * big + kind, so the
 * picture table, the constructor's i % 3 and kind_ must keep the same order.
 */
#include "graphics/weather.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/blit.h"
#include "graphics/raster.h"

namespace nem {

namespace {

constexpr int32_t kW = 1280, kH = 720;

// Numbers that spread the particles' start heights and wave phases.
constexpr int32_t kStart[65] = {0,     38,    7719,  21238, 2437,  8855,  11797, 8365,  32285, 10450, 30612,
                                5853,  28100, 1142,  281,   20537, 15921, 8945,  26285, 2997,  14680, 20976,
                                31891, 21655, 25906, 18457, 1323,  28881, 2240,  9725,  32278, 2446,  590,
                                840,   18587, 16907, 21237, 23611, 12617, 12456, 867,   29533, 6878,  28223,
                                17887, 31597, 20584, 12212, 31111, 7578,  17066, 7629,  29404, 12279, 13505,
                                24388, 11649, 12329, 7176,  2331,  19264, 22114, 14136, 26928, 1102};

uint32_t Bgra(double b, double g, double r, double a) {
  auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return byte(b) | byte(g) << 8 | byte(r) << 16 | byte(a) << 24;
}

// A soft white flake: full in the middle, fading to the edge.
void DrawSnow(CBuffer& b) {
  // The radius stops short of the border, which leaves the outer pixels clear: at width 16, c is
  // 7.5 and the radius 7, so x = 0 gives d above 1.
  const double c = (b.width() - 1) / 2.0, radius = b.width() / 2.0 - 1.0;
  for (int32_t y = 0; y < b.height(); ++y)
    for (int32_t x = 0; x < b.width(); ++x) {
      const double d = std::hypot(x - c, y - c) / radius;
      b.Row32(y)[x] = d >= 1.0 ? 0 : Bgra(255, 255, 255, 255 * (1.0 - d * d));
    }
}

// A thin bluish-white streak slanting down to the left, brighter at its head.
void DrawRain(CBuffer& b) {
  const int32_t w = b.width(), h = b.height();
  for (int32_t y = 0; y < h; ++y) {
    const double along = static_cast<double>(y) / (h - 1);
    // The streak's centre moves from w - 1 in the top row to 1 in the bottom row, so 15 to 1 at
    // width 16.
    const double cx = (w - 2) * (1.0 - along) + 1.0;
    for (int32_t x = 0; x < w; ++x) {
      const double d = std::abs(x - cx);
      b.Row32(y)[x] = d >= 1.5 ? 0 : Bgra(255, 235, 220, 200 * along * (1.0 - d / 1.5));
    }
  }
}

// A pink petal turning over: frame k shows it at 1/16 of a turn further, its width following the
// turn so that it seems to flutter.
void DrawPetals(CBuffer& b, int32_t size) {
  for (int32_t k = 0; k < 16; ++k) {
    const double turn = 2.0 * std::numbers::pi * k / 16.0;
    const double ca = std::cos(turn), sa = std::sin(turn);
    // Only ry flutters: at size 16 it falls from 3.52 at k = 0 to about 1.23 at k = 2, where
    // cos(turn * 2) is 0.
    const double rx = size * 0.42, ry = size * 0.22 * (0.35 + 0.65 * std::abs(std::cos(turn * 2)));
    const double c = (size - 1) / 2.0;
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x) {
        const double u = (x - c) * ca + (y - c) * sa, v = -(x - c) * sa + (y - c) * ca;
        const double d = (u * u) / (rx * rx) + (v * v) / (ry * ry);
        b.Row32(k * size + y)[x] = d >= 1.0 ? 0 : Bgra(215 - 40 * d, 190 - 60 * d, 255, 240 * (1.0 - d * d));
      }
  }
}

}  // namespace

const std::array<Weather::Picture, 6>& Weather::Pictures() {
  static const std::array<Picture, 6> table = {{
      {16, 16, 1},
      {16, 64, 1},
      {16, 16, 16},  // small snow, rain, petals
      {24, 24, 1},
      {24, 128, 1},
      {24, 24, 16},  // big
  }};
  return table;
}

Weather::Weather(const int32_t* effects_off) : effects_off_(effects_off) {
  for (size_t i = 0; i < pictures_.size(); ++i) {
    const Picture& p = Pictures()[i];
    if (pictures_[i].Create(CBuffer::kMemory, p.height * p.frames, p.width, nullptr) != CBuffer::kOk)
      continue;
    switch (i % 3) {
      case 0:
        DrawSnow(pictures_[i]);
        break;
      case 1:
        DrawRain(pictures_[i]);
        break;
      default:
        DrawPetals(pictures_[i], p.width);
        break;
    }
  }
  Place();
}

void Weather::Place() {
  for (int32_t i = 0; i < kParticles; ++i) {
    WeatherParticle& p = particles_[static_cast<size_t>(i)];
    p.big = i <= 15 ? 1 : 0;
    p.x0 = p.big ? 40 + 80 * i : -403 + 26 * i;
    // kStart ends at index 64, so particle 0 takes 32 instead of reading entry 65. The remainder
    // keeps y0 within -719 ... 0, which staggers the arrivals: particle 1 reads 1102 and starts at
    // -382.
    const int32_t v = i == 0 ? 32 : kStart[65 - i];
    p.y0 = -(v % 720);
    p.phase = kStart[i + 1] % 65;
    p.counter = i % 16;
    p.frame = 0;
    p.x = p.x0;
    p.y = p.y0;
  }
}

void Weather::Fall(int32_t n) {
  if (n == 0) {
    if (state_ == kFalling) state_ = kFading;
    return;
  }
  if (n < 1 || n > 3) return;
  kind_ = n - 1;
  state_ = kFalling;
  opacity_ = 255;
  // Each size counts its own frames, so neighbouring petals start at different points of the turn;
  // with one-frame pictures the count stays 0.
  int32_t next_frame[2] = {0, 0};
  for (WeatherParticle& p : particles_) {
    const Picture& picture = Pictures()[static_cast<size_t>(3 * p.big + kind_)];
    p.width = picture.width;
    p.height = picture.height;
    p.x = p.x0;
    p.y = p.y0;
    int32_t& frame = next_frame[p.big];
    p.frame = frame;
    frame = (frame + 1) % picture.frames;
  }
}

void Weather::Restore(int32_t state, int32_t kind) {
  if (state == kFalling) {
    Fall(kind < 0 ? 3 : kind > 2 ? 1 : kind + 1);
  } else if (state == kFading) {
    if (state_ == kFalling) state_ = kFading;
  } else {
    state_ = kOff;
  }
}

bool Weather::Move(WeatherParticle& p, const Picture& picture) {
  const std::array<int32_t, 65>& wave = WaveTable();
  int32_t speed;
  if (kind_ == 1) {
    speed = 64 * (p.big + 1);
    if (p.y > 0) p.x -= 24;
    p.counter = (p.counter + 1) % 16;
    p.frame = (p.frame + 1) % picture.frames;
    p.y += speed;
    // The two wraps must exclude each other: at width 16, x = -16 becomes 1280, which would meet
    // the first test and be sent straight back.
    if (p.x >= kW)
      p.x -= picture.width + kW;
    else if (p.x <= -picture.width)
      p.x += picture.width + kW;
  } else {
    speed = 2 + p.big;
    // Sideways drift waits until the particle is below the top edge. The wave value is divided by
    // 32, rounded and lowered by 1, so 0 moves it one pixel left, 32 leaves it in place and 64
    // moves it one right.
    if (p.y > 0)
      p.x += static_cast<int32_t>(std::trunc(wave[static_cast<size_t>(p.phase)] * 0.03125 + 0.5)) - 1;
    p.y += speed;
    p.phase = p.phase >= 64 ? 0 : p.phase + 1;
    p.counter = (p.counter + 1) % 16;
    p.frame = (p.frame + 1) % picture.frames;
    if (p.x >= kW) p.x -= picture.width + kW;
  }
  if (p.y < kH) return true;
  // A particle past the bottom stays hidden for one step before it restarts: at speed 2, y = 719
  // becomes 721, then 723, which is at least 722 and takes it back to its start. The restarting
  // step returns false too, so nothing is drawn until the next one.
  if (p.y >= kH + speed) {
    p.x = p.x0;
    p.y = p.y0;
  }
  return false;
}

void Weather::Draw(CBuffer& screen, bool advance) {
  if (state_ == kFading && advance) {
    // Integer division makes this 255, 192, 144, 108 and so on down to 16, then 12, which the cut
    // below turns into 0. Without the cut the fade would stick at 3, since 3 / 4 is 0.
    opacity_ -= opacity_ / 4;
    if (opacity_ < 16) opacity_ = 0;
  }
  // This comes before the effects-off test, so a fade still runs to its end while drawing is
  // switched off.
  if (opacity_ == 0) state_ = kOff;
  if (state_ == kOff || (effects_off_ && *effects_off_ == 1)) return;
  for (WeatherParticle& p : particles_) {
    const size_t entry = static_cast<size_t>(3 * p.big + kind_);
    const Picture& picture = Pictures()[entry];
    if (advance && !Move(p, picture)) continue;
    const CBuffer& source = pictures_[entry];
    // A picture that could not be made is never drawn.
    if (!source.pixels()) continue;
    // Without `advance` Move is not called, so this test is what skips particles waiting below the
    // bottom.
    if (p.x >= -picture.width && p.y >= -picture.height && p.y < kH && p.x < kW)
      BlitAlphaOpacity(source, screen, p.x, p.y, picture.width, picture.height, 0, p.frame * picture.height,
                       opacity_);
  }
}

}  // namespace nem
