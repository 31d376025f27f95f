// Weather particles: placing, moving, wrapping, fading, and the screen-effects-off setting.
#include "graphics/weather.h"

#include <gtest/gtest.h>

#include <vector>

namespace nem {
namespace {

CBuffer Screen() {
  CBuffer b;
  EXPECT_EQ(b.Create(CBuffer::kMemory, 720, 1280, nullptr), CBuffer::kOk);
  return b;
}

bool AnyPixel(const CBuffer& b) {
  for (int32_t y = 0; y < b.height(); ++y)
    for (int32_t x = 0; x < b.width(); ++x)
      if (b.Row32(y)[x] & 0x00FFFFFFu) return true;
  return false;
}

TEST(Weather, SnowStartsAboveTheScreenInItsPlaces) {
  Weather weather;
  weather.Fall(1);
  const auto& p = weather.particles();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(p[i].x, 40 + 80 * i);
    EXPECT_EQ(p[i].width, 24);
    EXPECT_EQ(p[i].big, 1);
  }
  EXPECT_EQ(p[0].y, -32);
  EXPECT_EQ(p[16].x, 13);
  EXPECT_EQ(p[63].x, 1235);
  for (const auto& particle : p) EXPECT_LE(particle.y, 0);
  // Nothing shows until particles cross the top edge: one step moves every flake 2 or 3 pixels.
  CBuffer screen = Screen();
  weather.Draw(screen, false);
  bool any_visible = false;
  for (const auto& particle : p) any_visible |= particle.y > -particle.height;
  EXPECT_EQ(AnyPixel(screen), any_visible);
}

TEST(Weather, ParticlesWrapAtTheSides) {
  // The first small snowflake, moved to x = 1280 while high above the screen (no drift there).
  Weather snow;
  snow.Fall(1);
  CBuffer screen = Screen();
  auto& flake = const_cast<WeatherParticle&>(snow.particles()[16]);
  flake.x = 1280;
  flake.y = -100;
  snow.Draw(screen, true);
  EXPECT_EQ(flake.x, -16);
  EXPECT_EQ(flake.y, -98);

  Weather rain;
  rain.Fall(2);
  auto& drop = const_cast<WeatherParticle&>(rain.particles()[0]);  // a big drop
  drop.x = 0;
  drop.y = 10;
  rain.Draw(screen, true);
  EXPECT_EQ(drop.x, 1280);  // 24 to the left of 0 is -24, its width: it comes back at the right
  EXPECT_EQ(drop.y, 10 + 128);
}

TEST(Weather, FadeOutAndCommandsThatDoNothing) {
  Weather weather;
  weather.Fall(0);
  EXPECT_EQ(weather.state(), Weather::kOff);  // nothing was falling
  weather.Fall(4);
  EXPECT_EQ(weather.state(), Weather::kOff);
  weather.Fall(1);
  weather.Fall(0);
  CBuffer screen = Screen();
  std::vector<int> seen;
  while (weather.state() != Weather::kOff) {
    weather.Draw(screen, true);
    seen.push_back(weather.opacity());
  }
  EXPECT_EQ(seen, (std::vector<int>{192, 144, 108, 81, 61, 46, 35, 27, 21, 16, 0}));
}

TEST(Weather, EffectsOffNeitherDrawsNorMoves) {
  int32_t effects_off = 1;
  Weather weather(&effects_off);
  weather.Fall(3);
  const auto before = weather.particles();
  CBuffer screen = Screen();
  for (int i = 0; i < 400; ++i) weather.Draw(screen, true);
  EXPECT_FALSE(AnyPixel(screen));
  EXPECT_EQ(weather.particles()[5].y, before[5].y);
  effects_off = 0;
  for (int i = 0; i < 400; ++i) weather.Draw(screen, true);
  EXPECT_TRUE(AnyPixel(screen));
}

TEST(Weather, RestoreOfASavedState) {
  Weather weather;
  weather.Restore(1, 7);  // a kind above 2 is snow
  EXPECT_EQ(weather.state(), Weather::kFalling);
  EXPECT_EQ(weather.kind(), 0);
  weather.Restore(1, -1);  // below 0: petals
  EXPECT_EQ(weather.kind(), 2);
  weather.Restore(2, 0);
  EXPECT_EQ(weather.state(), Weather::kFading);
  weather.Restore(0, 0);
  EXPECT_EQ(weather.state(), Weather::kOff);
}

}  // namespace
}  // namespace nem
