#include "text/heart_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nem {
namespace {

TEST(HeartGlyphsTest, PicturesAreGreyShapesWhoseHalvedValuesStayVisible) {
  // The picture glyph path marks a pixel opaque where its value is not 0 and draws it at half
  // intensity too: a value of 1 would be opaque and black.
  for (const HeartPicture& p : {MakeHeart(), MakeTwoHearts()}) {
    EXPECT_EQ(std::count(p.begin(), p.end(), uint8_t{1}), 0);
    EXPECT_GT(std::count(p.begin(), p.end(), uint8_t{255}), 500);
    EXPECT_EQ(p[0], 0);                            // top left corner
    EXPECT_EQ(p[kHeartSize * kHeartSize - 1], 0);  // bottom right corner
  }
  const HeartPicture one = MakeHeart(), two = MakeTwoHearts();
  EXPECT_EQ(one[44 * kHeartSize + 44], 255);  // the heart's middle
  EXPECT_EQ(two[20 * kHeartSize + 66], 0);    // the corners the two small hearts leave free
  EXPECT_EQ(two[66 * kHeartSize + 20], 0);
  EXPECT_EQ(two[25 * kHeartSize + 25], 255);
  EXPECT_EQ(two[62 * kHeartSize + 62], 255);
}

}  // namespace
}  // namespace nem
