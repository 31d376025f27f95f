// Scenes played by nem-run and checked on the pixels of its --shot pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "graphics/image_png.h"
#include "platform/sjis.h"
#include "support/headless_test.h"

namespace nem {
namespace {

// A plain 24-bit picture of one colour (0xRRGGBB), bottom-up rows padded to four bytes.
std::string Solid24(int32_t w, int32_t h, uint32_t rgb) {
  std::string s(54, '\0');
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  s[0] = 'B';
  s[1] = 'M';
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  const int32_t row = (w * 3 + 3) & ~3;
  std::string pixels(static_cast<size_t>(row) * h, '\0');
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      char* p = &pixels[static_cast<size_t>(y) * row + x * 3];
      p[0] = static_cast<char>(rgb);
      p[1] = static_cast<char>(rgb >> 8);
      p[2] = static_cast<char>(rgb >> 16);
    }
  return s + pixels;
}

// Runs the game in `dir` and returns the picture presented before `ms`.
Bitmap32 ShotAt(const test::TempDir& dir, int ms) {
  const std::string shot = dir / "shot.png";
  const std::string command = std::string(NEM_BINARY_DIR) + "/bin/nem-run '" + dir.path() + "' --until " +
                              std::to_string(ms + 100) + " --log /dev/null --shot " + std::to_string(ms) + "='" + shot +
                              "'";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string bytes = test::ReadFile(shot);
  auto picture = DecodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(picture.has_value());
  return picture ? *picture : Bitmap32{};
}

uint32_t Rgb(const Bitmap32& p, int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x] & 0xFFFFFF; }

TEST(SceneShots, FillWithoutBackgroundShowsItsColour) {
  test::TempDir game;
  test::WriteFile(game / "txt/START.TXT", Utf8ToSjis("::START\r\nspr(4)\r\nfill(255,0,0)\r\nud(0)\r\nwait(5000)\r\n::END\r\n"));
  const Bitmap32 shot = ShotAt(game, 1000);
  ASSERT_EQ(shot.width, 1280);
  // The first value is the blue byte: the screen is blue.
  EXPECT_EQ(Rgb(shot, 0, 0), 0x0000FFu);
  EXPECT_EQ(Rgb(shot, 1279, 719), 0x0000FFu);
}

TEST(SceneShots, CentredSpriteAndNarrowBackground) {
  test::TempDir game;
  test::WriteFile(game / "GRP/narrow.bmp", Solid24(1024, 720, 0x00FF00));
  test::WriteFile(game / "GRP/card.bmp", Solid24(400, 100, 0xFF0000));
  test::WriteFile(game / "txt/START.TXT",
                  Utf8ToSjis("::START\r\nspr(4)\r\nch(1,6,1)\r\nbgon(\"narrow\",0,0)\r\n"
                             "chon(1,\"card\",CENTER,300,0,0)\r\nud(0)\r\nwait(5000)\r\n::END\r\n"));
  const Bitmap32 shot = ShotAt(game, 1000);
  ASSERT_EQ(shot.width, 1280);
  EXPECT_EQ(Rgb(shot, 10, 10), 0x00FF00u) << "the background";
  EXPECT_EQ(Rgb(shot, 1100, 10), 0x000000u) << "the bar right of a 1024-wide background is black";
  EXPECT_EQ(Rgb(shot, 439, 350), 0x00FF00u);
  EXPECT_EQ(Rgb(shot, 440, 350), 0xFF0000u) << "anchor 1, width 400 at CENTER: x = 440";
  EXPECT_EQ(Rgb(shot, 839, 350), 0xFF0000u);
  EXPECT_EQ(Rgb(shot, 840, 350), 0x00FF00u);
}

}  // namespace
}  // namespace nem
