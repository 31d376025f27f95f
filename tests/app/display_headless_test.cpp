// Display switches of a whole run on the headless platform, as its log records them.
#include <gtest/gtest.h>

#include "app/app_base.h"
#include "support/headless_test.h"

namespace nem {
namespace {

using platform::headless::HeadlessPlatform;

// The mode of each `display` record in log order. Comparing the whole list makes an extra or
// missing switch fail a test, not just a wrong final mode.
std::vector<int> DisplayRecords(const HeadlessPlatform& platform) {
  std::vector<int> modes;
  for (const auto& r : test::LogRecords(platform, "display")) modes.push_back(r["mode"].get<int>());
  return modes;
}

TEST(DisplayHeadless, ADesktopAsWideAsThePictureStartsInFullScreenAndEscapeLeavesIt) {
  test::TempDir game;
  auto options = test::GameOptions(game.path(), "1000 press Escape\n", 4000);
  options.desktop = {1280, 720, 32, 60};
  HeadlessPlatform platform(options);
  CAppBase app(platform);
  app.Main();
  EXPECT_EQ(DisplayRecords(platform), (std::vector<int>{1, 0}));
}

// Here the start itself leaves no record: the 1 comes from the first Alt+Enter and the 0 from the
// second. Each Return falls while Alt is held, such as 1050 between 1000 and 1200.
TEST(DisplayHeadless, AWiderDesktopStartsInTheWindowAndAltEnterTogglesFullScreen) {
  test::TempDir game;
  auto options = test::GameOptions(game.path(),
                                   "1000 key Alt down\n1050 press Return\n1200 key Alt up\n"
                                   "2000 key Alt down\n2050 press Return\n2200 key Alt up\n",
                                   5000);
  HeadlessPlatform platform(options);
  CAppBase app(platform);
  app.Main();
  EXPECT_EQ(DisplayRecords(platform), (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace nem
