#include "text/backlog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "text/choices.h"
#include "text/font_fixture.h"

namespace nem {
namespace {

using test::RecordingDialogs;

// Pictures of one colour by name; any other name fails to load.
WindowPictureLoader Loader(std::map<std::string, std::pair<int16_t, int16_t>> sizes) {
  return [sizes](ImageRecord& r, std::string_view name) {
    auto it = sizes.find(std::string(name));
    if (it == sizes.end()) return false;
    r = ImageRecord{};
    r.name = std::string(name);
    r.kind = 32;
    r.width = it->second.first, r.height = it->second.second;
    r.pixels.assign(static_cast<size_t>(r.width) * r.height, 0xFF808080u);
    return true;
  };
}

class BacklogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Wbl(4, {40, 20, 8, 0, 0, 10});  // 10 cells a line; (720 - 40) / 32 = 21 lines
    look.size = 24, look.cell_width = 24;
  }
  bool Wbl(int32_t sub, std::vector<WndArg> args) { return backlog.Wbl(sub, args, 24); }
  void Add(const std::string& utf8, std::string_view voice = "") { backlog.AddPage(Sjis(utf8), voice); }
  // Lays the view out (no font: nothing is drawn, the entry rectangles are set).
  void Layout() {
    CBuffer clean, dst;
    clean.Create(CBuffer::kMemory, 720, 1280, nullptr);
    dst.Create(CBuffer::kMemory, 720, 1280, nullptr);
    backlog.Draw(clean, dst, look, -1, -1);
  }

  RecordingDialogs dialogs;
  std::vector<std::string> played;
  Backlog backlog{dialogs, Loader({{"frame", {600, 400}}, {"btn", {40, 90}}}),
                  [this](std::string_view v) { played.emplace_back(v); }};
  MessageLook look;
  const Backlog::Context at_page{true, 16};
};

TEST_F(BacklogTest, PagesEndWithAPageMarkAndTheNewestUnfinishedOneCountsToo) {
  Add("一\\f");
  Add("二");
  Add("三\\F");
  Add("四");
  EXPECT_EQ(backlog.page_count(), 3u);
  Add("五\\f");
  EXPECT_EQ(backlog.page_count(), 3u);  // the page of 四 and 五 is finished now
  EXPECT_TRUE(EndsWithPageMark("a\\F"));
  EXPECT_FALSE(EndsWithPageMark("\\fa"));
  EXPECT_FALSE(EndsWithPageMark("f"));
}

TEST_F(BacklogTest, OpeningIsAllowedOnlyAtAPromptOrAChoiceOfAnOpenWindow) {
  struct Case {
    bool window_open;
    uint32_t wait;
    bool opens;
  };
  const Case cases[] = {{true, 8, true},    {true, 16, true}, {true, 32, true},
                        {false, 16, false}, {true, 0, false}, {true, 128, false}};
  Add("一\\f");
  for (const Case& c : cases) {
    const Backlog::Result r = backlog.OnWheel(1, {c.window_open, c.wait});
    EXPECT_EQ(r.outcome == Backlog::Outcome::kOpened, c.opens) << c.wait;
    if (c.opens) {
      const Backlog::Result closed = backlog.Close();
      EXPECT_EQ(closed.outcome, Backlog::Outcome::kClosed);
      EXPECT_EQ(closed.restore_wait, c.wait);
      EXPECT_EQ(closed.redraw_choices, c.wait == 32);
    }
  }
  backlog.Clear();
  EXPECT_EQ(backlog.OnWheel(1, at_page).outcome, Backlog::Outcome::kRefused);  // nothing to show
  EXPECT_EQ(backlog.OnWheel(-1, at_page).outcome, Backlog::Outcome::kRefused);
}

TEST_F(BacklogTest, PagingByWheelAndKeysAndPastTheNewestPageCloses) {
  Add("一\\f");
  Add("二");
  Add("三\\f");
  Add("四");
  ASSERT_EQ(backlog.OnWheel(1, at_page).outcome, Backlog::Outcome::kOpened);
  EXPECT_TRUE(backlog.is_open());
  auto shown = [&] { return std::pair{backlog.first_entry(), backlog.last_entry()}; };
  EXPECT_EQ(shown(), std::pair(size_t{3}, size_t{3}));  // the newest, unfinished page first
  const Backlog::Context in_backlog{true, Backlog::kWaitState};
  EXPECT_EQ(backlog.OnWheel(1, in_backlog).outcome, Backlog::Outcome::kShown);
  EXPECT_EQ(shown(), std::pair(size_t{1}, size_t{2}));
  EXPECT_EQ(backlog.OnKey(Backlog::kPageUp, in_backlog).outcome, Backlog::Outcome::kShown);
  EXPECT_EQ(shown(), std::pair(size_t{0}, size_t{0}));
  EXPECT_EQ(backlog.OnKey(Backlog::kUp, in_backlog).outcome, Backlog::Outcome::kUnchanged);
  EXPECT_EQ(backlog.OnKey(Backlog::kEnd, in_backlog).outcome, Backlog::Outcome::kShown);
  EXPECT_EQ(shown(), std::pair(size_t{3}, size_t{3}));
  EXPECT_EQ(backlog.OnKey(Backlog::kHome, in_backlog).outcome, Backlog::Outcome::kShown);
  EXPECT_EQ(backlog.OnKey(Backlog::kDown, in_backlog).outcome, Backlog::Outcome::kShown);
  EXPECT_EQ(backlog.OnWheel(-1, in_backlog).outcome, Backlog::Outcome::kShown);
  EXPECT_EQ(shown(), std::pair(size_t{3}, size_t{3}));
  // Past the newest page: closed, and the wait state of the opening comes back.
  const Backlog::Result r = backlog.OnWheel(-1, in_backlog);
  EXPECT_EQ(r.outcome, Backlog::Outcome::kClosed);
  EXPECT_EQ(r.restore_wait, 16u);
  EXPECT_FALSE(backlog.is_open());
}

TEST_F(BacklogTest, ALongPageIsShownInViewsOfWholeEntries) {
  Wbl(1, {1280, 136});  // (136 - 40) / 32 = 3 lines
  Wbl(4, {40, 20, 8, 0, 0, 10});
  ASSERT_EQ(backlog.window().lines_per_window, 3);
  Add("あいうえおかきくけこさ");                         // 2 lines
  Add("一\\n二");                                        // 2 lines
  Add("三");                                             // 1 line
  Add("あいうえおかきくけこさしすせそたちつてとな\\f");  // 3 lines
  ASSERT_EQ(backlog.page_count(), 1u);
  ASSERT_EQ(backlog.OnWheel(1, at_page).outcome, Backlog::Outcome::kOpened);
  const Backlog::Context in_backlog{true, Backlog::kWaitState};
  std::vector<std::pair<size_t, size_t>> views{{backlog.first_entry(), backlog.last_entry()}};
  while (backlog.OnWheel(1, in_backlog).outcome == Backlog::Outcome::kShown)
    views.insert(views.begin(), {backlog.first_entry(), backlog.last_entry()});
  const std::vector<std::pair<size_t, size_t>> expected{{0, 0}, {1, 2}, {3, 3}};
  EXPECT_EQ(views, expected);
  EXPECT_EQ(backlog.OnWheel(-1, in_backlog).outcome, Backlog::Outcome::kShown);
  EXPECT_EQ(backlog.first_entry(), 1u);
}

TEST_F(BacklogTest, TheVoicedEntryUnderThePointerIsPlayedOnADecide) {
  Add("ボイス無し");
  Add("ボイス", "v_0001");
  Add("ボイス無し\\f");
  ASSERT_EQ(backlog.OnWheel(1, at_page).outcome, Backlog::Outcome::kOpened);
  Layout();
  const platform::Rect r0 = backlog.entry(0).rect, r1 = backlog.entry(1).rect;
  EXPECT_EQ(r0.left, 40);
  EXPECT_EQ(r0.top, 20);
  EXPECT_EQ(r0.bottom, 52);
  EXPECT_EQ(r1.top, 52);
  EXPECT_EQ(r1.right, 40 + 240);
  const Backlog::Context in_backlog{true, Backlog::kWaitState};

  // Over the unvoiced entry: nothing is played; over the voiced one: its voice.
  EXPECT_FALSE(backlog.Track(50, 30));
  backlog.OnRelease(50, 30, in_backlog);
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(backlog.Track(50, 60));
  EXPECT_EQ(backlog.pointed_entry(), 1);
  backlog.OnRelease(50, 60, in_backlog);
  EXPECT_EQ(played, std::vector<std::string>{"v_0001"});
  // The rectangle holds the pointer strictly: its edges do not count.
  EXPECT_TRUE(backlog.Track(40, 60));
  EXPECT_EQ(backlog.pointed_entry(), -1);
  EXPECT_FALSE(backlog.Track(50, 52));
}

TEST_F(BacklogTest, TheFiveButtonsPageGoToTheEndsAndClose) {
  for (int32_t i = 0; i < 5; ++i) Wbl(9, {"btn", i, 1000, 100 + i * 40});  // 40 x 30 hit rectangles
  for (int i = 0; i < 6; ++i) Add("頁\\f");
  const Backlog::Context in_backlog{true, Backlog::kWaitState};
  ASSERT_EQ(backlog.OnWheel(1, {true, 8}).outcome, Backlog::Outcome::kOpened);
  auto click = [&](int32_t i) {
    const int32_t x = 1010, y = 100 + i * 40 + 10;
    EXPECT_TRUE(backlog.OnPress(x, y));
    EXPECT_EQ(backlog.button(i).state, 2);
    const Backlog::Result r = backlog.OnRelease(x, y, in_backlog);
    EXPECT_EQ(backlog.button(i).state, 0);
    return r;
  };
  EXPECT_EQ(click(0).outcome, Backlog::Outcome::kShown);
  EXPECT_EQ(backlog.page(), 4u);
  EXPECT_EQ(click(2).outcome, Backlog::Outcome::kShown);
  EXPECT_EQ(backlog.page(), 0u);
  EXPECT_EQ(click(1).outcome, Backlog::Outcome::kShown);
  EXPECT_EQ(backlog.page(), 1u);
  EXPECT_EQ(click(3).outcome, Backlog::Outcome::kShown);
  EXPECT_EQ(backlog.page(), 5u);
  const Backlog::Result r = click(4);
  EXPECT_EQ(r.outcome, Backlog::Outcome::kClosed);
  EXPECT_EQ(r.restore_wait, 8u);
  EXPECT_FALSE(backlog.OnPress(1010, 110));  // closed: the buttons do nothing
  // Below the first third of the picture lies no button.
  ASSERT_EQ(backlog.OnWheel(1, {true, 8}).outcome, Backlog::Outcome::kOpened);
  EXPECT_FALSE(backlog.OnPress(1010, 100 + 35));
}

TEST_F(BacklogTest, WblSubCommandsAndBadValues) {
  EXPECT_TRUE(Wbl(0, {}));
  Wbl(2, {100, 50});
  Wbl(1, {800, 500});
  Wbl(4, {30, 40, 6, 2, 99, 25});
  const MessageWindow& w = backlog.window();
  EXPECT_EQ(w.x, 100);
  EXPECT_EQ(w.chars_per_line, 25);
  EXPECT_EQ(w.char_spacing, 2);
  EXPECT_EQ(w.lines_per_window, (500 - 80) / 30);
  Wbl(5, {10, 20, 700, 400, 0x102030, 60});
  EXPECT_EQ(w.tint[0], 0x10);
  EXPECT_EQ(w.tint[2], 0x30);
  EXPECT_EQ(w.tint_percent, 60);
  Wbl(6, {"frame", 0, 0});
  EXPECT_EQ(w.width, 800);  // the picture is not larger
  EXPECT_EQ(w.height, 500);
  Wbl(10, {7});
  EXPECT_EQ(backlog.extra_value(), 7);
  EXPECT_TRUE(dialogs.boxes.empty());

  // Bad values: a message where nothing else tells the author; missing pictures leave the
  // record as it was (the loader reports them).
  struct Case {
    int32_t sub;
    std::vector<WndArg> args;
    size_t messages;
  };
  const std::vector<Case> cases = {
      {9, {"btn", 5, 0, 0}, 1},     {9, {"btn", -1, 0, 0}, 1}, {3, {}, 1},
      {9, {"missing", 0, 0, 0}, 0}, {6, {"missing", 0, 0}, 0}, {4, {0, 0, -24, 0, 0, 10}, 0}};
  for (const Case& c : cases) {
    dialogs.boxes.clear();
    EXPECT_FALSE(Wbl(c.sub, c.args));
    EXPECT_EQ(dialogs.boxes.size(), c.messages) << c.sub;
  }
  EXPECT_FALSE(backlog.button(0).picture.HasPicture());
  EXPECT_EQ(backlog.window().frame.name, "frame");
  EXPECT_EQ(backlog.window().lines_per_window, 0);  // a line height of 0 holds no lines
  // Drawing and paging still work with no lines to draw on.
  Add("一\\f");
  ASSERT_EQ(backlog.OnWheel(1, at_page).outcome, Backlog::Outcome::kOpened);
  Layout();
  backlog.AddPage("x", std::string(40, 'v'));
  EXPECT_EQ(backlog.entry(1).voice.size(), 31u);
}

}  // namespace
}  // namespace nem

namespace nem {
namespace {

// Entries and choices of random bytes (cut characters, stray escapes, unclosed names) are laid
// out and drawn without reading outside their text or the screen.
using FlowFontTest = test::FontTest;

TEST_F(FlowFontTest, RandomTextsAreDrawnSafely) {
  SelectMessageFont(font(), Sjis("ＭＳ ゴシック"), 16);
  test::RecordingDialogs dialogs;
  Backlog backlog(dialogs, {}, {});
  const std::vector<WndArg> layout{8, 8, 2, 0, 0, 12};
  backlog.Wbl(1, std::vector<WndArg>{200, 120}, 16);
  backlog.Wbl(4, layout, 16);
  MessageLook look;
  look.font = &font();
  look.size = font().size();
  look.cell_width = font().cell_width();
  look.edge_width = 1;
  uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const char specials[] = {'@', '\\', '[', ']', '\n', 'f', 'n', 'C', '\x81', '\xE0', '\xFF'};
  for (int i = 0; i < 200; ++i) {
    std::string text;
    const uint32_t n = next() % 40;
    for (uint32_t k = 0; k < n; ++k) {
      text += next() % 3 == 0 ? specials[next() % sizeof specials] : static_cast<char>(next() & 0xFF);
    }
    backlog.AddPage(text, i % 2 ? "v" : "");
  }
  CBuffer clean, screen;
  clean.Create(CBuffer::kMemory, 130, 210, nullptr);
  screen.Create(CBuffer::kMemory, 130, 210, nullptr);
  ASSERT_EQ(backlog.OnWheel(1, {true, 16}).outcome, Backlog::Outcome::kOpened);
  for (int step = 0; step < 400 && backlog.is_open(); ++step) {
    backlog.Draw(clean, screen, look, static_cast<int32_t>(next() % 210), static_cast<int32_t>(next() % 130));
    backlog.OnWheel(1, {true, Backlog::kWaitState});
  }
  EXPECT_TRUE(backlog.is_open());

  MessageWindow window;
  window.chars_per_line = 5;
  window.state = MessageWindow::kOpen;
  ChoiceTable table(dialogs, {});
  std::vector<std::string> texts;
  for (int i = 0; i < 15; ++i) {
    std::string t;
    for (uint32_t k = next() % 30; k > 0; --k) t += static_cast<char>(next() & 0xFF);
    texts.push_back(t);
  }
  table.Start(&window, texts, look);
  table.DrawAll(screen, window, look);
  EXPECT_EQ(table.count(), 15);
}

}  // namespace
}  // namespace nem
