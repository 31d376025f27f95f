/*
 * Codes a file and decodes it back through CmpEncode and CmpDecode, then feeds them a truncated
 * file, a missing one and a folder to check the refusals.
 */
#include <gtest/gtest.h>

#include "nemtool/families.h"
#include "tool_dir.h"

namespace nem::tool {
namespace {

TEST(CmpToolTest, EncodesAndDecodesFilesAndRefusesDamagedOnes) {
  testing::ToolDir dir;
  std::string picture = "BM";
  // The bytes cycle through seven values, 0 to 180 in steps of 30, so the coded file has to come
  // out smaller.
  for (int i = 0; i < 5000; ++i) picture += static_cast<char>(i % 7 * 30);
  dir.Write("bg.bmp", picture);
  ASSERT_TRUE(CmpEncode(dir / "bg.bmp", dir / "bg.cmp"));
  EXPECT_LT(dir.Read("bg.cmp").size(), picture.size());
  ASSERT_TRUE(CmpDecode(dir / "bg.cmp", dir / "back.bmp"));
  EXPECT_EQ(dir.Read("back.bmp"), picture);

  const std::string coded = dir.Read("bg.cmp");
  // Half a stream must fail without leaving an output file behind.
  dir.Write("cut.cmp", coded.substr(0, coded.size() / 2));
  EXPECT_FALSE(CmpDecode(dir / "cut.cmp", dir / "cut.bmp"));
  EXPECT_FALSE(dir.Exists("cut.bmp"));
  EXPECT_FALSE(CmpDecode(dir / "missing.cmp", dir / "x.bmp"));
  std::filesystem::create_directory(dir / "folder");
  auto folder = CmpEncode(dir / "folder", dir / "x.cmp");
  ASSERT_FALSE(folder);
  EXPECT_NE(folder.error().find("folder is a folder"), std::string::npos) << folder.error();
}

}  // namespace
}  // namespace nem::tool
