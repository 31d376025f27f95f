// The raster wave: the three drawings on pixels, the amplitude's rise and fall, and the wait of
// `raster 0`.
#include "graphics/raster.h"

#include <gtest/gtest.h>

#include "graphics/buffer.h"
#include "looks_test_game.h"

namespace nem {
namespace {

using test::Rgb;

// A buffer whose pixel (x, y) is y << 16 | (x + 1): never black, row and column readable.
CBuffer Numbered(int32_t w, int32_t h) {
  CBuffer b;
  EXPECT_EQ(b.Create(CBuffer::kMemory, h, w, nullptr), CBuffer::kOk);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.At(x, y) = static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x + 1);
  return b;
}
CBuffer Blank(int32_t w, int32_t h) {
  CBuffer b;
  EXPECT_EQ(b.Create(CBuffer::kMemory, h, w, nullptr), CBuffer::kOk);
  return b;
}
// How far row y of `dst` is shifted against the numbered source: > 0 left, < 0 right.
int32_t Shift(const CBuffer& dst, int32_t y) {
  const int32_t w = dst.width();
  for (int32_t x = 0; x < w; ++x) {
    const uint32_t v = dst.At(x, y);
    if (v != 0) return static_cast<int32_t>(v & 0xFFFF) - 1 - x;
  }
  return w;
}

TEST(RasterWave, TableAndRowShifts) {
  const auto& s = WaveTable();
  EXPECT_EQ(s[0], 32);
  EXPECT_EQ(s[16], 64);
  EXPECT_EQ(s[32], 32);
  EXPECT_EQ(s[48], 0);
  EXPECT_EQ(s[64], 32);

  const CBuffer src = Numbered(64, 6);
  CBuffer dst = Blank(64, 6);
  struct Case {
    int32_t amplitude, phase;
    std::vector<int32_t> shifts;  // rows 0 ... 5
  } cases[] = {
      {64, 16, {16, 16, 16, 16, 15, 15}},  // left at the crest; the last 16 pixels black
      {64, 48, {-16, -16, -16, -16, -15, -15}},
      // Phase 63 lasts a single row, then 0 and 1 follow.
      {64, 62, {-3, -3, -1, 0, 1, 1}},
      {-2, 16, {0, 0, 0, 0, 0, 0}},
      {0, 5, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    DrawHorizontalWave(src, dst, c.amplitude, c.phase);
    for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(Shift(dst, y), c.shifts[y]) << c.phase << " row " << y;
  }
  DrawHorizontalWave(src, dst, 64, 16);
  EXPECT_EQ(dst.At(47, 0), src.At(63, 0));
  EXPECT_EQ(dst.At(48, 0), 0u);
  DrawHorizontalWave(src, dst, 64, 48);
  EXPECT_EQ(dst.At(15, 0), 0u);
  EXPECT_EQ(dst.At(16, 0), src.At(0, 0));
}

TEST(RasterWave, BandsAndJitter) {
  const CBuffer src = Numbered(1280, 720);
  CBuffer dst = Blank(1280, 720);
  // Phase 0: the first three bands keep their 12 rows; the fourth (phase 3) shrinks to 11.
  DrawBandWobble(src, dst, 0);
  for (int32_t y = 0; y < 36; ++y) EXPECT_EQ(dst.At(7, y), src.At(7, y)) << y;
  EXPECT_EQ(dst.At(7, 36) >> 16, 36u);
  EXPECT_GT(dst.At(7, 46) >> 16, 46u);
  // Phase 24: the bands add up to 715 rows; the last one reaches the bottom all the same.
  CBuffer bottom = Blank(1280, 720);
  DrawBandWobble(src, bottom, 24);
  for (int32_t y = 700; y < 720; ++y) EXPECT_NE(bottom.At(7, y), 0u) << y;
  EXPECT_EQ(bottom.At(7, 719) & 0xFFFFFF, src.At(7, 719) & 0xFFFFFF);  // colour only: alpha stays

  DrawJitter(src, dst, 1);
  EXPECT_EQ(dst.At(0, 5), src.At(16, 5));
  EXPECT_EQ(dst.At(1279, 5), src.At(1279, 5));
  DrawJitter(src, dst, 2);
  EXPECT_EQ(dst.At(0, 5), src.At(0, 5));
  EXPECT_EQ(dst.At(1279, 5), src.At(1263, 5));
}

class RasterLooks : public test::LooksGame {
 protected:
  // One advancing update of the raster step, as the composition runs it.
  void Step(const CBuffer& src, CBuffer& dst) {
    nem->looks.DrawRaster(src, dst);
    nem->looks.StepRaster();
  }
};

TEST_F(RasterLooks, AmplitudeRisesByTwoToSixtyFourAndFallsInThirtyTwoUpdates) {
  ScreenLooks& looks = nem->looks;
  const CBuffer src = Numbered(1280, 720);
  CBuffer dst = Blank(1280, 720);
  looks.amplitude = 40;  // a new wave starts from 0 whatever was left
  looks.Raster(1);
  EXPECT_EQ(looks.raster_state, 1);
  for (int k = 1; k <= 40; ++k) {
    Step(src, dst);
    EXPECT_EQ(looks.amplitude, std::min(2 * k, 64)) << k;
  }
  EXPECT_EQ(looks.raster_state, 2);
  int32_t widest = 0;
  for (int32_t y = 0; y < 720; ++y) widest = std::max(widest, std::abs(Shift(dst, y)));
  EXPECT_EQ(widest, 16);

  looks.raster_state = 3;  // what `raster 0` asks
  int updates = 0;
  while (looks.raster_state != 0 && updates < 100) {
    Step(src, dst);
    ++updates;
  }
  EXPECT_EQ(updates, 32);
  EXPECT_EQ(looks.amplitude, 0);
}

TEST_F(RasterLooks, BandAndJitterStopAtTheFirstEndingUpdate) {
  ScreenLooks& looks = nem->looks;
  const CBuffer src = Numbered(1280, 720);
  CBuffer dst = Blank(1280, 720);
  for (int32_t n : {2, 3}) {
    looks.Raster(n);
    EXPECT_EQ(looks.raster_type, n - 1);
    for (int k = 0; k < 3; ++k) Step(src, dst);
    looks.raster_state = 3;
    Step(src, dst);
    EXPECT_EQ(looks.raster_state, 0) << n;
    EXPECT_EQ(dst.At(0, 100), src.At(0, 100));
  }
  // Another non-zero value starts the wave with the type it had.
  looks.Raster(7);
  EXPECT_EQ(looks.raster_state, 1);
  EXPECT_EQ(looks.raster_type, 2);
}

TEST_F(RasterLooks, RasterZeroRunsFramesUntilTheWaveHasEnded) {
  Picture("bg.bmp", test::Picture24(1280, 720, [](int32_t x, int32_t) { return 0x000001u + x; }));
  Run("bgon(\"bg\",0,0)\nud(0)\nraster(1)");
  for (int k = 0; k < 40; ++k) Update();
  EXPECT_EQ(nem->looks.amplitude, 64);
  const uint32_t before = platform.clock().TimeGetTime();
  Run("raster(0)");
  EXPECT_EQ(nem->looks.raster_state, 0);
  const uint32_t took = platform.clock().TimeGetTime() - before;
  EXPECT_GE(took, 32u * 33);
  EXPECT_LT(took, 34u * 34);
  // The picture is straight again.
  const auto shot = Shot();
  for (int32_t y = 0; y < 64; ++y) EXPECT_EQ(Rgb(At(shot, 0, y)), 1u) << y;
}

TEST_F(RasterLooks, RasterZeroReturnsAtOnceWithoutBackgroundOrWhileSkippingAndAfter150Updates) {
  Run("raster(1)");
  for (int k = 0; k < 10; ++k) nem->looks.StepRaster();
  uint32_t before = platform.clock().TimeGetTime();
  Run("raster(0)");
  EXPECT_EQ(platform.clock().TimeGetTime(), before);
  EXPECT_EQ(nem->looks.raster_state, 3);
  EXPECT_EQ(nem->looks.amplitude, 0);

  Picture("bg.bmp", test::Solid24(1280, 720, 0x808080));
  Run("bgon(\"bg\",0,0)\nud(0)\nraster(1)");
  nem->text_mode = 8;
  before = platform.clock().TimeGetTime();
  Run("raster(0)");
  EXPECT_EQ(platform.clock().TimeGetTime(), before);

  // A picture change waiting for its transition holds the composition: the wait gives up.
  nem->text_mode = 1;
  Run("raster(1)");
  nem->script.picture_change = 1;
  before = platform.clock().TimeGetTime();
  nem->looks.Raster(0);
  const uint32_t took = platform.clock().TimeGetTime() - before;
  EXPECT_GE(took, 150u * 33);
  EXPECT_LT(took, 151u * 34);
  EXPECT_EQ(nem->looks.raster_state, 3);
}

}  // namespace
}  // namespace nem
