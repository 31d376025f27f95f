#include "text/choices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "text/font_fixture.h"

namespace nem {
namespace {

using test::RecordingDialogs;

// A window at (100, 400) whose cursor stands at (20, 30); lines of 20 cells of 25 pixels, 32
// pixels apart (line spacing 8 + size 24).
class ChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.x = 100, window.y = 400;
    window.left_margin = 20, window.top_margin = 30;
    window.line_spacing = 8;
    window.chars_per_line = 20;
    window.state = MessageWindow::kOpen;
    window.HomeCursor();
    look.size = 24;
    look.cell_width = 25;
  }
  ChoiceStart Start(std::vector<std::string> utf8) {
    texts.clear();
    for (const std::string& t : utf8) texts.push_back(Sjis(t));
    return table.Start(&window, texts, look);
  }
  // A point inside choice i.
  platform::Point Inside(int32_t i) const { return table.PointerTarget(window, i); }

  RecordingDialogs dialogs;
  std::vector<platform::Point> moves;
  ChoiceTable table{dialogs, [this](int32_t x, int32_t y) { moves.push_back({x, y}); }};
  MessageWindow window;
  MessageLook look;
  std::vector<std::string> texts;
};

TEST_F(ChoiceTest, YesAndNoLieOnConsecutiveLinesAndDecidingTheSecondGivesOne) {
  const ChoiceStart start = Start({"はい", "いいえ"});
  EXPECT_TRUE(start.shown);
  EXPECT_TRUE(start.waiting);
  ASSERT_EQ(table.count(), 2);
  EXPECT_EQ(table.highlighted(), -1);
  const ChoiceRecord& yes = table.at(0);
  const ChoiceRecord& no = table.at(1);
  EXPECT_EQ(yes.x, 20);
  EXPECT_EQ(yes.y, 30);
  EXPECT_EQ(yes.width, 500);
  EXPECT_EQ(yes.height, 32);
  EXPECT_EQ(no.y, 62);
  EXPECT_EQ(no.text, Sjis("いいえ"));

  // The pointer over the second choice highlights it; the decide there takes it.
  const platform::Point p{100 + 20 + 10, 400 + 62 + 5};
  int32_t old = 0;
  EXPECT_TRUE(table.Track(window, p.x, p.y, old));
  EXPECT_EQ(old, -1);
  EXPECT_EQ(table.highlighted(), 1);
  EXPECT_FALSE(table.Track(window, p.x, p.y, old));  // no change while it rests there

  window.cursor_x = 300, window.column = 7, window.line = 2;
  const ChoiceDecision d = table.Decide(&window, p.x, p.y, 0);
  EXPECT_EQ(d.kind, ChoiceDecision::kDecided);
  EXPECT_EQ(d.index, 1);
  EXPECT_EQ(d.backlog_page, Sjis("いいえ"));
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(window.cursor_x, 20);
  EXPECT_EQ(window.cursor_y, 30);
  EXPECT_EQ(window.column, 0);
  EXPECT_EQ(window.line, 0);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ChoiceTest, PlayModeTwoEndsTheBacklogPageWithAPageMark) {
  Start({"はい", "いいえ"});
  int32_t old = 0;
  const platform::Point p = Inside(0);
  table.Track(window, p.x, p.y, old);
  EXPECT_EQ(table.Decide(&window, p.x, p.y, 2).backlog_page, Sjis("はい") + "\\f");
}

TEST_F(ChoiceTest, ALongChoicePushesTheNextOnesDownByOneLinePerWrap) {
  window.chars_per_line = 5;  // 10 bytes a line
  struct Case {
    int chars;
    int lines;
  };
  const Case cases[] = {{1, 1}, {5, 1}, {6, 2}, {10, 2}, {11, 3}, {15, 3}};
  for (const Case& c : cases) {
    std::string long_text;
    for (int i = 0; i < c.chars; ++i) long_text += "あ";
    Start({"はい", long_text, "いいえ", "たぶん"});
    ASSERT_EQ(table.count(), 4);
    EXPECT_EQ(table.at(1).height, 32 * c.lines) << c.chars;
    EXPECT_EQ(table.at(0).y, 30) << c.chars;
    EXPECT_EQ(table.at(1).y, 62) << c.chars;
    EXPECT_EQ(table.at(2).y, 62 + 32 * c.lines) << c.chars;
    EXPECT_EQ(table.at(3).y, 62 + 32 * (c.lines + 1)) << c.chars;
    EXPECT_EQ(table.at(3).height, 32) << c.chars;
  }
}

TEST_F(ChoiceTest, UpAndDownMoveTheHighlightWithoutWrappingAndTakeThePointerAlong) {
  Start({"一", "二", "三"});
  int32_t old = 0;
  // Up with nothing highlighted: the first choice, and the pointer into it.
  EXPECT_TRUE(table.Key(&window, true, old));
  EXPECT_EQ(table.highlighted(), 0);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].x, 100 + 20 + 4);
  EXPECT_EQ(moves[0].y, 400 + 30 + 32 - 4);
  EXPECT_EQ(table.ChoiceAt(window, moves[0].x, moves[0].y), 0);

  struct Step {
    bool up;
    int32_t highlighted;
    bool changed;
  };
  const Step steps[] = {
      {true, 0, false}, {false, 1, true}, {false, 2, true}, {false, 2, false}, {true, 1, true}};
  for (const Step& s : steps) {
    const size_t before = moves.size();
    EXPECT_EQ(table.Key(&window, s.up, old), s.changed);
    EXPECT_EQ(table.highlighted(), s.highlighted);
    EXPECT_EQ(moves.size(), before + (s.changed ? 1 : 0));
    if (s.changed) {
      EXPECT_EQ(table.ChoiceAt(window, moves.back().x, moves.back().y), s.highlighted);
    }
  }
  // Down with nothing highlighted starts at the first choice too.
  table.Track(window, 0, 0, old);
  EXPECT_EQ(table.highlighted(), -1);
  EXPECT_TRUE(table.Key(&window, false, old));
  EXPECT_EQ(table.highlighted(), 0);
}

TEST_F(ChoiceTest, ADecideOutsideTheHighlightedChoiceKeepsTheChoiceWaiting) {
  Start({"はい", "いいえ"});
  // Nothing highlighted: used up, nothing happens.
  EXPECT_EQ(table.Decide(&window, Inside(0).x, Inside(0).y, 0).kind, ChoiceDecision::kIgnored);
  int32_t old = 0;
  table.Key(&window, false, old);  // the first is highlighted
  const platform::Point outside[] = {{5, 5}, {100 + 20 + 500, 400 + 40}, Inside(1)};
  for (const platform::Point& p : outside) {
    EXPECT_EQ(table.Decide(&window, p.x, p.y, 0).kind, ChoiceDecision::kIgnored) << p.x << "," << p.y;
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(table.highlighted(), 0);
  }
  // A window button under the pointer takes the decide first.
  WindowButton button;
  button.picture.name = "btn";
  button.picture.width = 40, button.picture.height = 90;  // rows 430 ... 459
  button.x = 20, button.y = 30;                           // over the first choice
  window.buttons.push_back(button);
  const ChoiceDecision d = table.Decide(&window, Inside(0).x, Inside(0).y, 0);
  EXPECT_EQ(d.kind, ChoiceDecision::kButton);
  EXPECT_EQ(d.button, 0);
  EXPECT_EQ(table.count(), 2);
}

TEST_F(ChoiceTest, BadChoiceLinesAreReportedAndThePlayGoesOn) {
  // No current window: the message, nothing shown, no wait.
  const ChoiceStart none = table.Start(nullptr, texts, look);
  EXPECT_FALSE(none.shown || none.waiting);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, Sjis("デバッグ"));
  EXPECT_EQ(dialogs.boxes[0].text, Sjis("名前ラベルを表示するカレントウィンドウが設定されていません。"));

  // No texts at all: nothing to decide, so the script goes on.
  dialogs.boxes.clear();
  const ChoiceStart empty = Start({});
  EXPECT_FALSE(empty.waiting);
  EXPECT_EQ(dialogs.boxes.size(), 1u);

  // Sixteen texts: a message, the first fifteen are offered.
  dialogs.boxes.clear();
  std::vector<std::string> many;
  for (int i = 0; i < 16; ++i) many.push_back(i == 15 ? "余り" : "選択");
  const ChoiceStart start = Start(many);
  EXPECT_TRUE(start.waiting);
  EXPECT_EQ(table.count(), 15);
  EXPECT_EQ(table.at(14).text, Sjis("選択"));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_NE(dialogs.boxes[0].text.find("15"), std::string::npos);

  // An empty text stays a choice so that the next one keeps its index.
  dialogs.boxes.clear();
  Start({"はい", "", "いいえ"});
  EXPECT_EQ(table.count(), 3);
  EXPECT_EQ(table.at(2).text, Sjis("いいえ"));
  EXPECT_EQ(dialogs.boxes.size(), 1u);

  // A text longer than 255 bytes is cut at the last whole character.
  std::string long_text;
  for (int i = 0; i < 200; ++i) long_text += "あ";
  Start({long_text});
  EXPECT_EQ(table.at(0).text.size(), 254u);

  // Keys and decides without a window.
  dialogs.boxes.clear();
  int32_t old = 0;
  EXPECT_FALSE(table.Key(nullptr, true, old));
  EXPECT_EQ(table.Decide(nullptr, 0, 0, 0).kind, ChoiceDecision::kNoWindow);
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].text, Sjis("PND_SLCT がアクティブなウィンドウのない状態で発行されました。"));
}

TEST_F(ChoiceTest, AClosedWindowIsOpenedForTheList) {
  window.state = MessageWindow::kClosed;
  EXPECT_TRUE(Start({"はい"}).opened_window);
  EXPECT_EQ(window.state, MessageWindow::kOpen);
  EXPECT_FALSE(Start({"はい"}).opened_window);
  table.MovePointerToFirst(window);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(table.ChoiceAt(window, moves[0].x, moves[0].y), 0);
}

}  // namespace
}  // namespace nem
