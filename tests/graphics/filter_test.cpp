// The colour filters on pixel values and picture kinds, and the fill, mono and bmp commands.
#include <gtest/gtest.h>

#include "graphics/colour_filter.h"
#include "graphics/image_record.h"
#include "looks_test_game.h"

namespace nem {
namespace {

using test::Rgb;

// Blue goes in the lowest byte and alpha in the highest, with no masking, so each argument must
// lie within 0 to 255. The default alpha 0x80 would expose a filter that forced alpha to 0 or 255.
uint32_t Bgr(uint32_t b, uint32_t g, uint32_t r, uint32_t a = 0x80) {
  return a << 24 | r << 16 | g << 8 | b;
}

TEST(ColourFilter, EveryModeOnValues) {
  // (b, g, r) = (200, 100, 50): grey y = (151 b + 77 g + 28 r) >> 8 = 153.
  const uint32_t in = Bgr(200, 100, 50);
  // Mode 5 inverts each channel: 255 - 200 = 55, 255 - 100 = 155, 255 - 50 = 205. Modes 9 and 40
  // expect the same grey as mode 1.
  struct Case {
    int32_t mode;
    uint32_t out;
  } cases[] = {
      {0, in},
      {1, Bgr(153, 153, 153)},
      {2, Bgr(120, 149, 172)},
      {3, Bgr(161, 81, 50)},
      {4, Bgr(206, 75, 38)},
      {5, Bgr(55, 155, 205)},
      {6, Bgr(200, 69, 126)},
      {7, Bgr(125, 119, 32)},
      {8, Bgr(50, 25, 75)},
      {9, Bgr(153, 153, 153)},
      {40, Bgr(153, 153, 153)},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterPixel(c.mode, in), c.out) << "mode " << c.mode;
}

TEST(ColourFilter, GreyWeighsBlueMostAndExtremesStayInRange) {
  // The shift rounds down: 151 x 255 >> 8 = 150 for pure blue, 28 x 255 >> 8 = 27 for pure red.
  EXPECT_EQ(FilterPixel(1, Bgr(255, 0, 0)), Bgr(150, 150, 150));
  EXPECT_EQ(FilterPixel(1, Bgr(0, 0, 255)), Bgr(27, 27, 27));
  EXPECT_EQ(FilterPixel(2, Bgr(255, 255, 255, 0xFF)), Bgr(200, 248, 255, 0xFF));
  EXPECT_EQ(FilterPixel(4, Bgr(0, 0, 0, 0)), Bgr(31, 0, 0, 0));
  EXPECT_EQ(FilterPixel(8, Bgr(255, 255, 255, 7)), Bgr(64, 64, 255, 7));
  // Every mode over every grey level keeps the bytes apart (no carry into a neighbour).
  for (int32_t mode = 1; mode <= 8; ++mode)
    for (uint32_t v = 0; v < 256; v += 5) {
      // Green falls while blue rises, so high and low channels meet; a carry out of red would
      // change the alpha byte 0x5A.
      const uint32_t p = Bgr(v, 255 - v, v / 2, 0x5A);
      EXPECT_EQ(FilterPixel(mode, p) >> 24, 0x5Au);
      uint32_t buffer[1] = {p};
      ApplyColourFilter(mode, buffer, 1);
      EXPECT_EQ(buffer[0], FilterPixel(mode, p));
    }
}

TEST(ColourFilter, CoversTheKindsItShould) {
  const uint32_t p = Bgr(10, 20, 30);
  auto record = [&](int kind) {
    ImageRecord r;
    r.name = "pic";
    r.kind = static_cast<int8_t>(kind);
    r.pixels.assign(6, p);
    return r;
  };
  for (int kind : {24, 32, 1, 3}) {
    ImageRecord r = record(kind);
    ScreenLooks::ApplyFilter(r, 5);
    for (uint32_t v : r.pixels) EXPECT_EQ(v, Bgr(245, 235, 225)) << kind;
  }
  // Kind 2 is filtered part by part, and the parts differ in length, so each has to be walked by
  // its own size.
  ImageRecord parts = record(2);
  parts.parts = {{p, p}, {p}};
  ScreenLooks::ApplyFilter(parts, 5);
  for (const auto& part : parts.parts)
    for (uint32_t v : part) EXPECT_EQ(v, Bgr(245, 235, 225));
  // Kind 8 must come through unchanged; inverting would turn the palette byte 7 into 248.
  ImageRecord indexed = record(8);
  indexed.palette.assign(1024, 7);
  ScreenLooks::ApplyFilter(indexed, 5);
  EXPECT_EQ(indexed.pixels[0], p);
  EXPECT_EQ(indexed.palette[0], 7);
}

class LooksCommands : public test::LooksGame {};

TEST_F(LooksCommands, FillWithoutBackgroundShowsItsFirstArgumentAsBlue) {
  Picture("bg.bmp", test::Solid24(1280, 720, 0x00FF00));
  Run("bgon(\"bg\",0,0)\nud(0)\nfill(255,0,0)\nud(0)");
  const auto shot = Shot();
  for (auto [x, y] : {std::pair{0, 0}, {640, 360}, {1279, 719}}) {
    const uint32_t p = At(shot, x, y);
    EXPECT_EQ(p & 0xFF, 255u);         // blue byte
    EXPECT_EQ((p >> 8) & 0xFFFF, 0u);  // green and red
  }
  // The first argument sits in the top byte of fill_colour, although it reaches the screen as the
  // blue byte.
  EXPECT_EQ(nem->scene.fill_colour, 0xFF0000u);
  EXPECT_FALSE(nem->scene.Sprite(0)->HasPicture());
  // Each argument counts as one byte.
  Run("fill(511,258,3)");
  // 511 & 255 = 255 and 258 & 255 = 2, which gives 0xFF0203.
  EXPECT_EQ(nem->scene.fill_colour, 0xFF0203u);
}

// mono(n) selects filter mode n + 1. The grey weights add up to 256, so 153 maps to 153 x 256 >> 8
// = 153 and a second pass changes nothing. The tint then starts from the grey pixels, hence
// FilterPixel(2, once).
TEST_F(LooksCommands, MonoTwiceGivesTheSameGreyAndATintGoesOverIt) {
  Picture("bg.bmp", test::Solid24(1280, 720, 0x3264C8));  // r 50, g 100, b 200
  Run("bgon(\"bg\",0,0)\nmono(0)\nud(0)");
  const uint32_t once = Rgb(At(Shot(), 100, 100));
  EXPECT_EQ(once, 0x999999u);
  Run("mono(0)\nud(0)");
  EXPECT_EQ(Rgb(At(Shot(), 100, 100)), once);
  Run("mono(1)\nud(0)");
  EXPECT_EQ(Rgb(At(Shot(), 100, 100)), Rgb(FilterPixel(2, once)));
}

TEST_F(LooksCommands, MonoWithTheLargestNumberIsGreyLikeEveryHighMode) {
  Picture("bg.bmp", test::Solid24(1280, 720, 0x3264C8));
  // Adding 1 to this argument does not fit an int32_t, so the resulting mode must not wrap to a
  // negative number.
  Run("bgon(\"bg\",0,0)\nmono(2147483647)\nud(0)");
  EXPECT_GE(nem->looks.filter_mode, 9);
  EXPECT_EQ(Rgb(At(Shot(), 100, 100)), 0x999999u);
}

TEST_F(LooksCommands, NegativeStaysAfterMonoMinusOneAndTheNextBackgroundIsPlain) {
  Picture("a.bmp", test::Solid24(1280, 720, 0x3264C8));
  Picture("b.bmp", test::Solid24(1280, 720, 0x102030));
  Run("bgon(\"a\",0,0)\nmono(4)\nud(0)");
  EXPECT_EQ(Rgb(At(Shot(), 5, 5)), 0xCD9B37u);
  // This sets the mode back to 0 but does not restore the picture: its pixels were already
  // inverted in place.
  Run("mono(-1)\nud(0)");
  EXPECT_EQ(nem->looks.filter_mode, 0);
  EXPECT_EQ(Rgb(At(Shot(), 5, 5)), 0xCD9B37u);
  Run("bgon(\"b\",0,0)\nud(0)");
  EXPECT_EQ(Rgb(At(Shot(), 5, 5)), 0x102030u);
  // A filter set while nothing is shown applies to what loads next.
  Run("mono(2)\nbgon(\"b\",0,0)\nud(0)");
  EXPECT_EQ(Rgb(At(Shot(), 5, 5)), Rgb(FilterPixel(3, 0x102030)));
}

TEST_F(LooksCommands, BmpExportsOnceAndChecksItsArgument) {
  const std::string bytes = test::Solid24(4, 4, 0x123456);
  Picture("pic.bmp", bytes);
  Run("bmp(3)");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "bmpコマンドに不正な引数が渡されました。");
  test::WriteFile(dir / "save/keep", "");  // the start-up makes the save folder
  Run("bmp(\"pic\")");
  EXPECT_EQ(test::ReadFile(dir / "save/bmp/pic.bmp"), bytes);
  // The source now differs under the same name, so a second export that overwrote the file would
  // be noticed.
  Picture("pic.bmp", test::Solid24(4, 4, 0x654321));
  Run("bmp(\"pic\")");
  EXPECT_EQ(test::ReadFile(dir / "save/bmp/pic.bmp"), bytes);
}

}  // namespace
}  // namespace nem
