// Scenes played by nem-run and checked on the pixels of its --shot pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "graphics/image_png.h"
#include "platform/sjis.h"
#include "support/headless_test.h"
#include "support/test_pictures.h"

namespace nem {
namespace {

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

// The sound device's start-up (a pause for each of its 19 channels) comes before the first
// picture, so the shots are taken after it.
constexpr int kAfterStartup = 2500;

uint32_t Rgb(const Bitmap32& p, int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x] & 0xFFFFFF; }

TEST(SceneShots, FillWithoutBackgroundShowsItsColour) {
  test::TempDir game;
  test::WriteFile(game / "txt/START.TXT", Utf8ToSjis("::START\r\nspr(4)\r\nfill(255,0,0)\r\nud(0)\r\nwait(5000)\r\n::END\r\n"));
  const Bitmap32 shot = ShotAt(game, kAfterStartup);
  ASSERT_EQ(shot.width, 1280);
  // The first value is the blue byte: the screen is blue.
  EXPECT_EQ(Rgb(shot, 0, 0), 0x0000FFu);
  EXPECT_EQ(Rgb(shot, 1279, 719), 0x0000FFu);
}

TEST(SceneShots, CentredSpriteAndNarrowBackground) {
  test::TempDir game;
  test::WriteFile(game / "GRP/narrow.bmp", test::Solid24(1024, 720, 0x00FF00));
  test::WriteFile(game / "GRP/card.bmp", test::Solid24(400, 100, 0xFF0000));
  test::WriteFile(game / "txt/START.TXT",
                  Utf8ToSjis("::START\r\nspr(4)\r\nch(1,6,1)\r\nbgon(\"narrow\",0,0)\r\n"
                             "chon(1,\"card\",CENTER,300,0,0)\r\nud(0)\r\nwait(5000)\r\n::END\r\n"));
  const Bitmap32 shot = ShotAt(game, kAfterStartup);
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
