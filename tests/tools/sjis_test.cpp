#include <gtest/gtest.h>

#include "nemtool/families.h"
#include "tool_dir.h"

namespace nem::tool {
namespace {

TEST(SjisToolTest, ConvertsBothWaysAndNamesTheLineOfAFailure) {
  const std::string utf8 = "::START\r\n[\xe5\x90\x8d]\xe3\x81\x82\xe8\xa1\xa8\r\n";  // [名]あ表
  auto sjis = Utf8TextToSjis("\xEF\xBB\xBF" + utf8);                                 // BOM dropped
  ASSERT_TRUE(sjis);
  EXPECT_EQ(*sjis, "::START\r\n[\x96\xbc]\x82\xa0\x95\x5c\r\n");
  auto back = SjisTextToUtf8(*sjis);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, utf8);

  struct Case {
    std::string text;
    bool to_sjis;
    const char* expected;
  } cases[] = {
      {"a\nb\n\xf0\x9f\x98\x80\n", true, "line 3"},  // an emoji has no Shift-JIS form
      {"a\n\xff\xfe\n", true, "line 2"},             // not UTF-8
      {"a\nb\nc\x82", false, "line 3"},              // ends inside a character
      {"\n\x85\x40", false, "line 2"},               // an unassigned code
  };
  for (const Case& c : cases) {
    auto result = c.to_sjis ? Utf8TextToSjis(c.text) : SjisTextToUtf8(c.text);
    ASSERT_FALSE(result) << c.expected;
    EXPECT_NE(result.error().find(c.expected), std::string::npos) << result.error();
  }
}

TEST(SjisToolTest, JisSpellingsGiveTheSameBytesAsTheWindowsOnes) {
  // Wave dash, double vertical line, minus, cent, pound, not sign and em dash as editors outside
  // Windows write them.
  auto jis = Utf8TextToSjis(
      "\xe3\x81\xad\xe3\x81\x87\xe3\x80\x9c \xe2\x80\x96\xe2\x88\x92\xc2\xa2\xc2\xa3\xc2\xac\xe2\x80\x94\n");
  ASSERT_TRUE(jis) << jis.error();
  EXPECT_EQ(*jis, "\x82\xcb\x82\xa5\x81\x60 \x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca\x81\x5c\n");
  auto windows = Utf8TextToSjis("\xef\xbd\x9e\xe2\x88\xa5\xef\xbc\x8d\xe2\x80\x95");
  ASSERT_TRUE(windows);
  EXPECT_EQ(*windows, "\x81\x60\x81\x61\x81\x7c\x81\x5c");
}

TEST(SjisToolTest, FilesAreWrittenOnlyOnSuccess) {
  testing::ToolDir dir;
  dir.Write("in.txt", "\xe3\x81\x82\n");
  ASSERT_TRUE(SjisTo(dir / "in.txt", dir / "out.txt"));
  EXPECT_EQ(dir.Read("out.txt"), "\x82\xa0\n");
  dir.Write("bad.txt", "\xf0\x9f\x98\x80");
  EXPECT_FALSE(SjisTo(dir / "bad.txt", dir / "none.txt"));
  EXPECT_FALSE(dir.Exists("none.txt"));
}

}  // namespace
}  // namespace nem::tool
