#include "text/glyph_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace nem {
namespace {

// A canvas whose every pixel is value(x, y).
template <class Fn>
void Fill(GlyphCanvas& canvas, Fn value) {
  for (int32_t y = 0; y < GlyphCanvas::kSize; ++y) {
    for (int32_t x = 0; x < GlyphCanvas::kSize; ++x) {
      *canvas.Pixel(x, y) = value(x, y);
    }
  }
}

TEST(GlyphCanvasTest, DownsampleAveragesFewerSubColumnsAtTheCellsEnd) {
  // Sub-columns k = 0 ... 3 of every output column hold 200, 100, 40, 0 (sum 340).
  constexpr std::array<uint8_t, 4> kSub = {200, 100, 40, 0};
  struct Case {
    bool last_row_dark;  // the fourth canvas row of each output row is 0
    std::array<uint8_t, 16> row;
  };
  const Case cases[] = {
      // all four rows: 4 x 340 >> 4 = 85; three sub-columns 4 x 340 / 12 = 113;
      // two 4 x 300 / 8 = 150; one 4 x 200 / 4 = 200; from the cell width on 0.
      {false, {85, 85, 85, 85, 85, 85, 85, 113, 150, 200, 0, 0, 0, 0, 0, 0}},
      // three rows: 1020 >> 4 = 63; 1020 / 12 = 85; 900 / 8 = 112 (truncated); 600 / 4 = 150.
      {true, {63, 63, 63, 63, 63, 63, 63, 85, 112, 150, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    GlyphCanvas canvas;
    Fill(canvas,
         [&](int32_t x, int32_t y) -> uint8_t { return c.last_row_dark && y % 4 == 3 ? 0 : kSub[x % 4]; });
    std::vector<uint8_t> mask(16 * 3, 0xEE);
    canvas.Downsample(3, 10, mask.data());  // cell width 10: 16 bytes a row
    for (int32_t r = 0; r < 3; ++r) {
      for (int32_t col = 0; col < 16; ++col) {
        EXPECT_EQ(mask[r * 16 + col], c.row[col]) << "row " << r << " column " << col;
      }
    }
  }
}

TEST(GlyphCanvasTest, DownsampleOfAnyCanvasMatchesTheBlockRule) {
  std::mt19937 rng(11);
  for (const auto& [size, cell] :
       std::vector<std::pair<int32_t, int32_t>>{{24, 25}, {20, 20}, {64, 64}, {7, 13}}) {
    GlyphCanvas canvas;
    Fill(canvas, [&](int32_t, int32_t) -> uint8_t { return static_cast<uint8_t>(rng()); });
    const int32_t wr = Align8(cell);
    std::vector<uint8_t> mask(static_cast<size_t>(wr * size));
    canvas.Downsample(size, cell, mask.data());
    for (int32_t r = 0; r < size; ++r) {
      for (int32_t c = 0; c < wr; ++c) {
        const int32_t used = std::clamp(cell - c, 0, 4);
        int sum = 0;
        for (int32_t k = 0; k < used; ++k) {
          for (int32_t q = 0; q < 4; ++q) sum += canvas.Red(4 * c + k, 4 * r + q);
        }
        const int expected = used == 0 ? 0 : used == 4 ? sum >> 4 : sum / (4 * used);
        ASSERT_EQ(mask[static_cast<size_t>(r * wr + c)], expected)
            << size << "/" << cell << " " << r << "," << c;
      }
    }
  }
}

TEST(GlyphCanvasTest, DownsampleOfACellWiderThanTheCanvasReadsNothingBeyondIt) {
  // Size 64 with cell width 65: 72 columns, of which 64 reach canvas column 256.
  GlyphCanvas canvas;
  Fill(canvas, [](int32_t, int32_t) -> uint8_t { return 255; });
  std::vector<uint8_t> mask(72 * 64, 0xEE);
  canvas.Downsample(64, 65, mask.data());
  for (int32_t r : {0, 63}) {
    EXPECT_EQ(mask[r * 72 + 62], 255);
    EXPECT_EQ(mask[r * 72 + 63], 255);  // two sub-columns, both on the canvas
    for (int32_t col = 64; col < 72; ++col) EXPECT_EQ(mask[r * 72 + col], 0) << col;
  }
}

TEST(GlyphCanvasTest, DrawMovesEachPixelTowardTheLevelByItsCoverageRounded) {
  // Every canvas value under every coverage, for levels on both sides of it: the row is drawn 16
  // pixels at a time where the processor allows and must give the per-pixel result everywhere.
  for (int level : {0, 1, 77, 128, 254, 255}) {
    for (int a = 0; a < 256; ++a) {
      GlyphCanvas canvas;
      for (int32_t x = 0; x < GlyphCanvas::kSize; ++x) *canvas.Pixel(x, 5) = static_cast<uint8_t>(x);
      std::vector<uint8_t> coverage(GlyphCanvas::kSize - 3, static_cast<uint8_t>(a));
      canvas.Draw(coverage.data(), static_cast<int32_t>(coverage.size()), 1, 0, 3, 5,
                  static_cast<uint8_t>(level));
      for (int32_t x = 0; x < GlyphCanvas::kSize; ++x) {
        const int c = x;
        const int t = (level - c) * (x >= 3 ? a : 0);
        // Nearest, halves away from the old value: (|t| + 127) / 255 in the direction of t.
        const int expected = c + (t >= 0 ? (t + 127) / 255 : -((-t + 127) / 255));
        ASSERT_EQ(canvas.Red(x, 5), expected) << "level " << level << " a " << a << " c " << c;
      }
    }
  }
}

TEST(GlyphCanvasTest, DrawHandlesRowsThatMixEmptyFullAndPartialRuns) {
  // Runs of 0, of 255 and of anything, of lengths that straddle the 16-pixel steps.
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<uint8_t> coverage;
    while (coverage.size() < 250) {
      const int kind = static_cast<int>(rng() % 3);
      const size_t run = 1 + rng() % 40;
      for (size_t i = 0; i < run && coverage.size() < 250; ++i) {
        coverage.push_back(kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng()));
      }
    }
    GlyphCanvas canvas;
    std::vector<uint8_t> before(GlyphCanvas::kSize);
    for (int32_t x = 0; x < GlyphCanvas::kSize; ++x)
      *canvas.Pixel(x, 9) = before[x] = static_cast<uint8_t>(rng());
    const auto level = static_cast<uint8_t>(rng());
    const int32_t at = static_cast<int32_t>(rng() % 6);
    canvas.Draw(coverage.data(), static_cast<int32_t>(coverage.size()), 1, 0, at, 9, level);
    for (int32_t x = 0; x < GlyphCanvas::kSize; ++x) {
      const int a = x >= at && x - at < static_cast<int32_t>(coverage.size()) ? coverage[x - at] : 0;
      const int t = (level - before[x]) * a;
      const int expected = before[x] + (t >= 0 ? (t + 127) / 255 : -((-t + 127) / 255));
      ASSERT_EQ(canvas.Red(x, 9), expected) << "round " << round << " x " << x;
    }
  }
}

TEST(GlyphCanvasTest, ThreePassesGiveAHalfFringeLeftAndAbove) {
  struct Case {
    int32_t lift;
    std::vector<std::array<int32_t, 3>> expected;  // x, y, red; every other pixel stays 0
  };
  // One fully covered pixel at (10, 10) from the pen.
  const Case cases[] = {
      {0, {{10, 12, 128}, {12, 10, 128}, {12, 12, 255}}},
      {3, {{10, 9, 128}, {12, 7, 128}, {12, 9, 255}}},
  };
  const uint8_t dot = 255;
  for (const Case& c : cases) {
    GlyphCanvas canvas;
    canvas.DrawFringed(&dot, 1, 1, 1, 10, 10, c.lift);
    int lit = 0;
    for (int32_t y = 0; y < GlyphCanvas::kSize; ++y) {
      for (int32_t x = 0; x < GlyphCanvas::kSize; ++x) lit += canvas.Red(x, y) != 0;
    }
    EXPECT_EQ(lit, 3);
    for (const auto& [x, y, red] : c.expected) EXPECT_EQ(canvas.Red(x, y), red) << x << "," << y;
    canvas.Clear();
    EXPECT_EQ(canvas.Red(c.expected[2][0], c.expected[2][1]), 0);
  }
}

TEST(GlyphCanvasTest, LaterPassesDrawOverEarlierOnesByCoverage) {
  // A 4 x 4 block: where white covers grey the white wins; a half-covered pixel moves half way.
  std::array<uint8_t, 16> block;
  block.fill(255);
  block[15] = 128;  // bottom right
  GlyphCanvas canvas;
  canvas.DrawFringed(block.data(), 4, 4, 4, 20, 20, 0);
  EXPECT_EQ(canvas.Red(20, 22), 128);  // first grey copy only
  EXPECT_EQ(canvas.Red(22, 20), 128);  // second grey copy only
  EXPECT_EQ(canvas.Red(23, 23), 255);  // white over grey
  EXPECT_EQ(canvas.Red(25, 25), 128);  // the white copy's half pixel over the black canvas: 255 x 128 / 255
  // Drawing off the canvas is cut off.
  canvas.DrawFringed(block.data(), 4, 4, 4, 254, -3, 0);
  EXPECT_EQ(canvas.Red(255, 0), 128);
}

}  // namespace
}  // namespace nem
