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
