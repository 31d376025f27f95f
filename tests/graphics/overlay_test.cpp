// The overlay picture: tiling and scrolling on pixels, fade in and out, and pictures too small
// to be drawn.
#include "graphics/overlay.h"

#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics/buffer.h"
#include "looks_test_game.h"

namespace nem {
namespace {

using test::Rgb;

// Takes width then height and swaps them for Create. It uses EXPECT because ASSERT can't be used
// in a function that returns a value.
CBuffer Make(int32_t w, int32_t h) {
  CBuffer b;
  EXPECT_EQ(b.Create(CBuffer::kMemory, h, w, nullptr), CBuffer::kOk);
  return b;
}

// Opaque, every pixel telling its column and row.
uint32_t Code(int32_t x, int32_t y) {
  // Only 10 bits of the column and 8 of the row are kept, so codes repeat in large pictures:
  // column 1300 reads 276 and row 790 reads 22.
  return 0xFF000000u | static_cast<uint32_t>(y & 0xFF) << 16 | static_cast<uint32_t>(x & 0x3FF);
}

// One pixel blended as the overlay draws it over `under` (spans of even width, as here).
uint32_t Blended(uint32_t pixel, uint32_t under, int32_t k) {
  // Runs the real blend on a two-pixel span, so expected values follow its rounding instead of
  // repeating the formula here.
  CBuffer src = Make(2, 1), dst = Make(2, 1);
  src.At(0, 0) = src.At(1, 0) = pixel;
  dst.At(0, 0) = dst.At(1, 0) = under;
  BlitAlphaOpacity(src, dst, 0, 0, 2, 1, 0, 0, k);
  return dst.At(0, 0);
}

TEST(Overlay, ScrollWrapsAtBothEnds) {
  // Positions run from minus the screen width to the picture width, both included: 1396 + 4 stays
  // at 1400, while 1404 wraps to -1280 and -1284 wraps to 1400.
  struct Case {
    int32_t position, step, expected;
  } cases[] = {{0, 4, 4},          {1396, 4, 1400},   {1400, 4, -1280},
               {-1276, -4, -1280}, {-1280, -4, 1400}, {5, 0, 5}};
  for (const Case& c : cases)
    EXPECT_EQ(ScrollOverlay(c.position, c.step, 1400, 1280), c.expected) << c.position;
}

TEST(Overlay, TilesWrapAroundThePicture) {
  CBuffer picture = Make(1400, 800);
  for (int32_t y = 0; y < 800; ++y)
    for (int32_t x = 0; x < 1400; ++x) picture.At(x, y) = Code(x, y);
  CBuffer dst = Make(1280, 720);
  DrawOverlayTiles(picture, dst, 1300, -10, 255);
  // Screen (0, 0) shows column 1300 and row -10 + 800 = 790, so the seams fall at column 100 and
  // row 10. The probes lie on both sides of them; the far corner is 1279 + 1300 - 1400 = 1179.
  struct Probe {
    int32_t sx, sy, px, py;  // screen pixel and the picture pixel it must show
  } probes[] = {
      {0, 0, 1300, 790}, {99, 9, 1399, 799}, {100, 10, 0, 0}, {1279, 719, 1179, 709}, {100, 9, 0, 799}};
  for (const Probe& p : probes)
    EXPECT_EQ(Rgb(dst.At(p.sx, p.sy)), Rgb(Blended(picture.At(p.px, p.py), 0, 255))) << p.sx << "," << p.sy;

  // High enough but narrower than the 1280-pixel screen, which is already enough for nothing to be
  // drawn.
  CBuffer small = Make(1024, 720);
  for (int32_t y = 0; y < 720; ++y)
    for (int32_t x = 0; x < 1024; ++x) small.At(x, y) = Code(x, y);
  CBuffer untouched = Make(1280, 720);
  DrawOverlayTiles(small, untouched, 0, 0, 255);
  EXPECT_EQ(untouched.At(10, 10), 0u);
}

class OverlayLooks : public test::LooksGame {};

TEST_F(OverlayLooks, FadesInScrollsAndFadesOut) {
  Picture("fog.abm",
          test::PictureRun32(1280, 720, [](int32_t x, int32_t) { return 0x400000u | (x & 0xFF); }));
  Run("filter(1,\"fog\",4,0)");
  ScreenLooks& looks = nem->looks;
  ASSERT_EQ(looks.overlay_state(), 1);
  EXPECT_EQ(looks.overlay_opacity(), 1);
  EXPECT_EQ(looks.overlay_x(), 1280);
  EXPECT_EQ(looks.overlay_name(), "fog");

  // Each update adds a quarter of what is missing to 255, rounded down: 1 + 254 / 4 = 64, then 64
  // + 191 / 4 = 111.
  const int32_t rising[] = {64, 111, 147, 174, 194, 209};
  // The start at 1280 plus the step of 4 passes the picture's width, so the first update wraps to
  // -1280.
  const int32_t xs[] = {-1280, -1276, -1272, -1268, -1264, -1260};
  for (int k = 0; k < 6; ++k) {
    // Read before the update because a frame is drawn at the old position and scrolled afterwards,
    // whereas the opacity it uses is already the new one.
    const int32_t x_drawn = looks.overlay_x();
    Update();
    EXPECT_EQ(looks.overlay_opacity(), rising[k]) << k;
    EXPECT_EQ(looks.overlay_x(), xs[k]) << k;
    // Screen column 3 shows picture column (3 + x) mod 1280 over the black scene.
    const uint32_t column = static_cast<uint32_t>(((3 + x_drawn) % 1280 + 1280) % 1280);
    EXPECT_EQ(Rgb(At(Shot(), 3, 50)), Rgb(Blended(0xFF400000u | (column & 0xFF), 0, rising[k]))) << k;
  }
  for (int k = 0; k < 40; ++k) Update();
  // The rise ends here, short of 255: the remaining 3 divided by 4 adds nothing.
  EXPECT_EQ(looks.overlay_opacity(), 252);

  Run("filter(0,\"\",0,0)");
  EXPECT_EQ(looks.overlay_state(), 2);
  // Each update takes off a quarter, rounded down: 252 - 63 = 189. The last step would leave 16 -
  // 4 = 12, but it goes straight to 0 and ends the fade.
  const int32_t falling[] = {189, 142, 107, 81, 61, 46, 35, 27, 21, 16, 0};
  for (int32_t expected : falling) {
    Update();
    EXPECT_EQ(looks.overlay_opacity(), expected);
  }
  EXPECT_EQ(looks.overlay_state(), 0);
  EXPECT_EQ(looks.overlay_name(), "fog");  // the picture stays loaded
  Update();
  EXPECT_EQ(Rgb(At(Shot(), 3, 50)), 0u);
}

TEST_F(OverlayLooks, TooSmallMissingOrSwitchedOffIsNeverDrawn) {
  Picture("bg.bmp", test::Solid24(1280, 720, 0x204060));
  Picture("small.abm", test::PictureRun32(1024, 720, [](int32_t, int32_t) { return 0xFFFFFFu; }));
  Picture("fog.abm", test::PictureRun32(1280, 720, [](int32_t, int32_t) { return 0xFFFFFFu; }));
  // The background is shown before the filter starts, so a white overlay drawn by mistake would
  // change the pixel checked below.
  Run("bgon(\"bg\",0,0)\nud(0)\nfilter(1,\"small\",1,1)");
  // A picture too small to draw still counts as loaded and running; only the drawing leaves it
  // out.
  EXPECT_EQ(nem->looks.overlay_state(), 1);
  EXPECT_EQ(nem->looks.overlay_name(), "small");
  for (int k = 0; k < 10; ++k) Update();
  EXPECT_EQ(Rgb(At(Shot(), 640, 360)), 0x204060u);

  // A missing overlay turns the running one off and shows the player no box, unlike the oversized
  // picture below.
  Run("filter(1,\"missing\",0,0)");
  EXPECT_EQ(nem->looks.overlay_state(), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(nem->looks.OverlayActive());

  // A header claiming 32767 x 32767 over a few bytes: refused before anything is allocated.
  Picture("huge.abm", test::PictureHeader(32767, 32767, 32) + std::string(16, '\0'));
  Run("filter(1,\"huge\",0,0)");
  EXPECT_FALSE(nem->looks.OverlayActive());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("画像が大きすぎます"), std::string::npos) << Boxes()[0];

  const int off = 1;
  nem->looks.effects_off = &off;
  Run("filter(1,\"fog\",0,0)");
  for (int k = 0; k < 10; ++k) Update();
  EXPECT_EQ(Rgb(At(Shot(), 640, 360)), 0x204060u);
  // The looks hold a pointer to the local `off`, so it is cleared before that variable goes out of
  // scope.
  nem->looks.effects_off = nullptr;
}

}  // namespace
}  // namespace nem
