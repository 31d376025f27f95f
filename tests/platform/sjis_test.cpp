// The one Shift-JIS converter and the one UTF-8 reader of the program.
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <string>

namespace nem {
namespace {

TEST(Sjis, JisAndWindowsSpellingsGiveTheSameBytes) {
  struct Case {
    const char* jis;      // as input methods and editors outside Windows write it
    const char* windows;  // as the code page table has it
    const char* sjis;
  } cases[] = {
      {"\u301C", "\uFF5E", "\x81\x60"},  // wave dash
      {"\u2016", "\u2225", "\x81\x61"},  // double vertical line
      {"\u2212", "\uFF0D", "\x81\x7C"},  // minus sign
      {"\u00A2", "\uFFE0", "\x81\x91"},  // cent sign
      {"\u00A3", "\uFFE1", "\x81\x92"},  // pound sign
      {"\u00AC", "\uFFE2", "\x81\xCA"},  // not sign
      {"\u2014", "\u2015", "\x81\x5C"},  // em dash
  };
  for (const Case& c : cases) {
    for (const char* spelling : {c.jis, c.windows}) {
      std::string out;
      EXPECT_TRUE(Utf8ToSjisStrict(spelling, out)) << spelling;
      EXPECT_EQ(out, c.sjis) << spelling;
    }
    // Read back, the bytes give the Windows spelling, as Windows reads them.
    EXPECT_EQ(SjisToUtf8(c.sjis), c.windows);
  }
  EXPECT_EQ(Utf8ToSjis("ねぇ〜"), "\x82\xcb\x82\xa5\x81\x60");
}

TEST(Utf8, OnlyWellFormedCharactersAreRead) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t length;  // of the character at 0; 0: none starts there
    char32_t code_point;
  } cases[] = {
      {"ASCII", "A", 1, U'A'},
      {"two bytes", "\xC3\xA9", 2, U'\u00E9'},
      {"three bytes", "\xE3\x81\x82", 3, U'\u3042'},
      {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"largest", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
      {"overlong slash", "\xC0\xAF", 0, U'\uFFFD'},
      {"overlong three bytes", "\xE0\x80\xAF", 0, U'\uFFFD'},
      {"overlong four bytes", "\xF0\x80\x80\xAF", 0, U'\uFFFD'},
      {"surrogate", "\xED\xA0\x80", 0, U'\uFFFD'},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, U'\uFFFD'},
      {"cut off", "\xE3\x81", 0, U'\uFFFD'},
      {"continuation byte alone", "\x80", 0, U'\uFFFD'},
      {"lead without continuation", "\xE3\x41\x41", 0, U'\uFFFD'},
      {"never in UTF-8", "\xFF", 0, U'\uFFFD'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8SequenceLength(c.bytes, 0), c.length) << c.what;
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, i), c.code_point) << c.what;
    EXPECT_EQ(i, c.length == 0 ? 1 : c.length) << c.what;
    EXPECT_EQ(IsValidUtf8(c.bytes), c.length == c.bytes.size()) << c.what;
    if (c.length != 0) {
      std::string back;
      AppendUtf8(back, c.code_point);
      EXPECT_EQ(back, c.bytes) << c.what;
    }
  }
  // An overlong slash is no slash: it cannot sneak a separator into a converted name.
  std::string out;
  EXPECT_FALSE(
      Utf8ToSjisStrict("a\xC0\xAF"
                       "b",
                       out));
  EXPECT_EQ(out, "a??b");
}

}  // namespace
}  // namespace nem
