#include "platform/present_rect.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(FitPicture, LetterboxesOrTakesTheLargestWholeMultiple) {
  struct Case {
    int32_t w, h;
    bool integer;
    PresentRect want;
  };
  const Case cases[] = {
      {1280, 720, false, {0, 0, 1280, 720}},
      {1600, 720, false, {160, 0, 1280, 720}},
      {1000, 1000, false, {0, 219, 1000, 562}},  // narrower than 16:9: bars above and below
      {640, 360, false, {0, 0, 640, 360}},       // smaller than the picture: scaled down
      {2000, 1200, true, {360, 240, 1280, 720}},
      {2600, 1500, true, {20, 30, 2560, 1440}},
      {1000, 1000, true, {0, 219, 1000, 562}},  // not even 1:1 fits: fitted as without
      {0, -5, false, {0, 0, 1, 0}},             // a degenerate area gives no division by zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.w, c.h, c.integer), c.want) << c.w << "x" << c.h << (c.integer ? " integer" : "");
  }
}

TEST(FitPicture, PointsMapIntoThePictureAndBack) {
  for (const PresentRect r :
       {FitPicture(1000, 1000, false), FitPicture(2600, 1500, true), FitPicture(1919, 1081, false)}) {
    // Exact where the picture is shown at least 1:1, within a pixel where it is shrunk.
    const int32_t slack = r.width < 1280 ? 2 : 0;
    for (const Point p : {Point{0, 0}, Point{1279, 719}, Point{640, 360}, Point{1, 718}}) {
      const Point area = PictureToArea(r, p);
      EXPECT_TRUE(area.x >= r.left && area.x < r.left + r.width && area.y >= r.top &&
                  area.y < r.top + r.height);
      const Point back = AreaToPicture(r, area);
      EXPECT_LE(std::abs(back.x - p.x), slack) << r.width << " " << p.x;
      EXPECT_LE(std::abs(back.y - p.y), slack) << r.width << " " << p.y;
    }
    // The bars lie outside the picture.
    EXPECT_LT(AreaToPicture(r, Point{r.left - 1, r.top - 1}).x, r.left > 0 ? 0 : 1);
    EXPECT_LT(AreaToPicture(r, Point{r.left - 1, r.top - 1}).y, r.top > 0 ? 0 : 1);
    EXPECT_GE(AreaToPicture(r, Point{r.left + r.width, r.top + r.height}).x, 1280);
    EXPECT_GE(AreaToPicture(r, Point{r.left + r.width, r.top + r.height}).y, 720);
  }
}

TEST(CentredPictureOffset, HalvesTheMargins) {
  EXPECT_EQ(CentredPictureOffset(1920, 1080).x, 320);
  EXPECT_EQ(CentredPictureOffset(1920, 1080).y, 180);
  EXPECT_EQ(CentredPictureOffset(1281, 721).x, 0);
}

}  // namespace
}  // namespace nem::platform
