#include "platform/modal_box.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/desktop_program.h"
#include "platform/ui_font.h"

namespace nem::platform {
namespace {

struct Centre {
  int32_t x, y;
};
Centre Middle(const ModalBox::Button& b) {
  return {(b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2};
}

TEST(ModalBox, AnswersOnlyWhenAPressIsReleasedAndEverythingElseIsNegative) {
  UiFont font(16);
  struct Case {
    BoxButtons buttons;
    int positive, negative;
  };
  for (const Case c : {Case{BoxButtons::kOk, kIdOk, kIdOk}, Case{BoxButtons::kOkCancel, kIdOk, kIdCancel},
                       Case{BoxButtons::kYesNo, kIdYes, kIdNo}}) {
    ModalBox box("確認", "終了してもよろしいですか？", c.buttons, font);
    EXPECT_EQ(box.Positive(), c.positive);
    EXPECT_EQ(box.Negative(), c.negative);
    const ModalBox::Button& first = box.buttons().front();
    const ModalBox::Button& last = box.buttons().back();
    // A click on a button: nothing on the press, its answer on the release over it.
    EXPECT_EQ(box.PointerDown(Middle(last).x, Middle(last).y), 0);
    EXPECT_EQ(box.PointerUp(Middle(last).x, Middle(last).y), c.negative);
    // Pressed on one button and released beside it: no answer; a release never pressed: none.
    EXPECT_EQ(box.PointerDown(Middle(first).x, Middle(first).y), 0);
    EXPECT_EQ(box.PointerUp(first.rect.left - 5, first.rect.top - 5), 0);
    EXPECT_EQ(box.PointerUp(Middle(first).x, Middle(first).y), 0);
    // Keys: Escape is the negative answer, Enter the focused button; a release whose press
    // happened before the box was up (the key that asked the question) does nothing.
    EXPECT_EQ(box.KeyUp(BoxKey::kEnter), 0);
    EXPECT_EQ(box.KeyUp(BoxKey::kEscape), 0);
    box.KeyDown(BoxKey::kEscape);
    EXPECT_EQ(box.KeyUp(BoxKey::kEscape), c.negative);
  }
}

TEST(ModalBox, KeysMoveTheFocusAndEnterTakesTheFocusedButton) {
  UiFont font(16);
  ModalBox box("確認", "タイトルに戻ります。よろしいですか？", BoxButtons::kOkCancel, font);
  EXPECT_EQ(box.focused(), 0);  // the positive button has the focus first
  box.KeyDown(BoxKey::kRight);
  EXPECT_EQ(box.focused(), 1);
  box.KeyDown(BoxKey::kTab);
  EXPECT_EQ(box.focused(), 0);
  box.KeyDown(BoxKey::kLeft);
  box.KeyDown(BoxKey::kSpace);
  EXPECT_EQ(box.KeyUp(BoxKey::kSpace), kIdCancel);
  // A press that armed one button and a focus move before the release: nothing.
  box.KeyDown(BoxKey::kEnter);
  box.KeyDown(BoxKey::kRight);
  EXPECT_EQ(box.KeyUp(BoxKey::kEnter), 0);
  box.KeyDown(BoxKey::kEnter);
  EXPECT_EQ(box.KeyUp(BoxKey::kEnter), kIdOk);
}

TEST(ModalBox, LaysOutTheTextAboveButtonsInsideTheBox) {
  UiFont font(16);
  const std::vector<uint32_t> icon = ProgramIcon(48);
  const std::string long_line(300, 'W');
  ModalBox box("バージョン情報", "nem demo\nVer.1.00\n" + long_line, BoxButtons::kOk, font, &icon, 48);
  ASSERT_GE(box.lines().size(), 4u);  // the long line is wrapped
  EXPECT_EQ(box.lines()[0], "nem demo");
  EXPECT_EQ(box.lines()[1], "Ver.1.00");
  for (const std::string& line : box.lines()) EXPECT_LE(font.TextWidth(line), ModalBox::kMaxTextWidth);
  const ModalBox::Button& ok = box.buttons().front();
  EXPECT_GT(ok.rect.left, 0);
  EXPECT_LT(ok.rect.right, box.width());
  EXPECT_LT(ok.rect.bottom, box.height());
  const std::vector<uint32_t>& px = box.Pixels();
  ASSERT_EQ(px.size(), static_cast<size_t>(box.width()) * box.height());
  EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](uint32_t p) { return p >> 24 == 0xFF; }));
  EXPECT_FALSE(box.dirty());
  // Hovering the button changes its look, so the picture is drawn again.
  box.PointerMove(Middle(ok).x, Middle(ok).y);
  EXPECT_TRUE(box.dirty());
  const std::vector<uint32_t> before = px;
  EXPECT_NE(box.Pixels(), before);
}

TEST(WrapText, CutsAtNewlinesAndWidthAndMarksWhatIsLeftOut) {
  UiFont font(16);
  const int32_t em = font.Advance(U'あ');
  struct Case {
    std::string text;
    int32_t width;
    int max_lines;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"", 100, 3, {""}},
      {"あいう\r\nえお", 10 * em, 3, {"あいう", "えお"}},
      {"あいうえお", 2 * em, 5, {"あい", "うえ", "お"}},
      {"a\nb\n", 100, 2, {"a", "b"}},
      {"a\nb\nc", 100, 2, {"a", "b…"}},
      {"あいうえおかき", 3 * em, 2, {"あいう", "えお…"}},
      {"あいうえおかき", 2 * em, 2, {"あい", "う…"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, font, c.width, c.max_lines), c.want) << c.text;
}

}  // namespace
}  // namespace nem::platform
