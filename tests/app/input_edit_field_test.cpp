#include <gtest/gtest.h>

#include "screens/edit_field.h"
#include "platform/sjis.h"
#include "window_test_platform.h"

namespace nem {
namespace {

using platform::MsgType;
using test::Msg;

TEST(EditField, KeepsWholeShiftJisCharactersUpToItsLength) {
  test::FakePlatform platform;
  CEditField field(platform, 5);
  field.Insert("aあい");  // 1 + 2 + 2 bytes
  EXPECT_EQ(field.text(), Sjis("aあい"));
  field.Insert("b");
  EXPECT_EQ(field.text().size(), 5u);

  field.SetText(Sjis("abcdあ"));  // the two-byte character does not fit whole
  EXPECT_EQ(field.text(), "abcd");
  field.Insert("う");
  EXPECT_EQ(field.text(), "abcd");

  field.SetText("ab\x82");  // a comment cut inside its last character
  field.Insert("c");
  EXPECT_EQ(field.text(), "abc");

  field.SetText("");
  field.Insert("x\n\t😀ソ");  // control characters and characters without Shift-JIS are skipped
  EXPECT_EQ(field.text(), Sjis("xソ"));
  field.Backspace();  // "ソ" has a trail byte that looks like a backslash
  EXPECT_EQ(field.text(), "x");
  field.Backspace();
  field.Backspace();
  EXPECT_EQ(field.text(), "");
}

// "〜" as Linux input methods type it (U+301C) is kept as the wave dash of Shift-JIS.
TEST(EditField, KeepsTheWaveDashAsInputMethodsTypeIt) {
  test::FakePlatform platform;
  CEditField field(platform, 10);
  field.Insert("ねぇ\u301C");
  EXPECT_EQ(field.text(), "\x82\xcb\x82\xa5\x81\x60");
}

TEST(EditField, TakesTextInputOnlyWhileShown) {
  test::FakePlatform platform;
  CEditField field(platform, 40);
  field.Create(10, 10, 300, 24);
  platform::Message typed = Msg(MsgType::kTextInput);
  typed.text = "コメント";
  EXPECT_EQ(field.OnMessage(typed), 0);
  EXPECT_EQ(field.text(), "");

  field.Show(true);
  EXPECT_TRUE(platform.display_.text_input);
  platform::Message editing = Msg(MsgType::kTextEditing);
  editing.text = "こめ";
  editing.value = 2;
  EXPECT_NE(field.OnMessage(editing), 0);
  EXPECT_EQ(field.composition(), "こめ");
  EXPECT_NE(field.OnMessage(typed), 0);
  EXPECT_EQ(field.text(), Sjis("コメント"));
  EXPECT_EQ(field.composition(), "");
  EXPECT_NE(field.OnMessage(Msg(MsgType::kKeyDown, 14)), 0);  // Backspace
  EXPECT_EQ(field.text(), Sjis("コメン"));
  EXPECT_EQ(field.OnMessage(Msg(MsgType::kKeyDown, 28)), 0);  // Enter is the screen's

  field.Show(false);  // hiding empties the field
  EXPECT_EQ(field.text(), "");
  EXPECT_FALSE(platform.display_.text_input);
}

}  // namespace
}  // namespace nem
