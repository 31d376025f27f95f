#include "platform/present_rect.h"

#include <gtest/gtest.h>

namespace nem::platform {
namespace {

TEST(ScaledPresentRect, FitsTheWidthOrTheHeightAndCentres) {
  struct Case {
    int32_t w, h;
    PresentRect want;
  };
  const Case cases[] = {
      {1920, 1200, {0, 60, 1920, 1080}},  // bars above and below
      {1600, 1200, {0, 150, 1600, 900}},
      {1920, 1080, {0, 0, 1920, 1080}},    // exactly 16:9
      {2560, 1080, {320, 0, 1920, 1080}},  // wider: bars left and right
      {1280, 720, {0, 0, 1280, 720}},
      {1366, 768, {0, 0, 1365, 768}},  // 1366 * 720 / 1280 = 768 is not below: height wins
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaledPresentRect(c.w, c.h), c.want) << c.w << "x" << c.h;
  }
}

TEST(CentredPictureOffset, HalvesTheMargins) {
  EXPECT_EQ(CentredPictureOffset(1920, 1080).x, 320);
  EXPECT_EQ(CentredPictureOffset(1920, 1080).y, 180);
  EXPECT_EQ(CentredPictureOffset(1281, 721).x, 0);
}

}  // namespace
}  // namespace nem::platform
