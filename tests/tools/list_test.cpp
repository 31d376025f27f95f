/*
 * Turns gallery and scene lists from text into their binary form and back, then checks that faulty
 * lists are refused. ListEncode reports a mistake by its line in the text, or by the allowed kinds
 * when the kind itself is unknown.
 */
#include <gtest/gtest.h>

#include "nemtool/families.h"

namespace nem::tool {
namespace {

TEST(ListToolTest, TextFormBothWays) {
  const std::string cg =
      "# gallery of the demo\n101 ev_fireworks\n101 ev_fireworks2  # the second view\n\n7 \xe5\xa4\x9c\n";
  auto bytes = ListEncode("cg", cg);
  ASSERT_TRUE(bytes) << bytes.error();
  // Three entries of 48 bytes and 8 more bytes make 152, so the third entry starts at offset 96,
  // with its name first.
  EXPECT_EQ(bytes->size(), 3 * 48 + 8u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data() + 96), 2),
            "\x96\xe9");  // 夜 in Shift-JIS
  auto text = ListDecode("cg", *bytes);
  ASSERT_TRUE(text) << text.error();
  // Comments and blank lines are not stored, so the decoded text carries only the decoder's own
  // heading.
  EXPECT_EQ(*text, "# GROUP NAME\n101 ev_fireworks\n101 ev_fireworks2\n7 \xe5\xa4\x9c\n");

  auto hm = ListEncode("hm", "10 h_scene1\n-1 h_scene2\n");
  ASSERT_TRUE(hm);
  EXPECT_EQ(*ListDecode("hm", *hm), "# SCENE NAME\n10 h_scene1\n-1 h_scene2\n");
}

TEST(ListToolTest, MistakesNameTheirLine) {
  struct Case {
    const char* kind;
    std::string text;
    const char* expected;
  } cases[] = {
      {"cg", "1 a\n2 b\n1 c\n", "line 3"},                   // group 1 split by group 2
      {"cg", "1 a\nx b\n", "line 2"},                        // not a number
      {"hm", "1\n", "line 1"},                               // no name
      {"hm", "1 a b\n", "line 1"},                           // a name with a space
      {"hm", "1 " + std::string(32, 'n') + "\n", "line 1"},  // too long
      {"cg", "99999999999 a\n", "line 1"},                   // out of range
      {"xx", "1 a\n", "cg or hm"},
  };
  // The last case has no line to name.
  for (const Case& c : cases) {
    auto result = ListEncode(c.kind, c.text);
    ASSERT_FALSE(result) << c.text;
    EXPECT_NE(result.error().find(c.expected), std::string::npos) << result.error();
  }
}

}  // namespace
}  // namespace nem::tool
