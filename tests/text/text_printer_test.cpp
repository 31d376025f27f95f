#include "text/text_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "text/printer_fixture.h"

namespace nem {
namespace {

using test::PrinterTest;

std::string Repeat(const char* utf8, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += Sjis(utf8);
  return out;
}

TEST(LineStartRule, HangsMovesAndBreaks) {
  struct Case {
    const char* rest;
    int32_t column;
    bool breaks;
  } cases[] = {
      {"。あ", 20, false},                      // a closing mark hangs past a full line
      {"」あ", 20, false},                      // so does a closing bracket
      {"あ", 21, true},                         // and the character after it starts the next line
      {"。", 21, true},                         // only one mark hangs
      {"あ", 20, true},                         // a full line breaks
      {"っあ", 20, false},                      // a small kana stays at the end of the full line
      {"っ。", 20, true},                       // unless a closing mark follows it: then it moves
      {"ー\\nあ", 20, false},                   // a prolonging mark before a line-break escape stays
      {"\\nあ", 20, false},                     // the escape breaks by itself
      {"@Nあ", 20, false},    {"", 20, false},  // the end of the text
      {"@0", 20, false},                        // an escape right at the line length
      {"「あ", 19, true},                       // an opening bracket never takes the last cell
      {"あ", 19, false},      {"「あ", 18, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BreakBeforeNext(Sjis(c.rest), c.column, 20), c.breaks) << c.rest << " at column " << c.column;
  }
}

// Whether anything was drawn in the cell at `line`, `column` of the window (no frame picture).
bool CellDrawn(const CBuffer& front, const CBuffer& clean, const MessageWindow& w, const CAntiFont& font,
               int32_t line, int32_t column) {
  const int32_t x0 = w.x + w.left_margin + column * font.cell_width();
  const int32_t y0 = w.y + w.top_margin + line * (font.size() + w.line_spacing);
  for (int32_t y = y0; y < y0 + font.size(); ++y) {
    for (int32_t x = x0; x < x0 + font.cell_width(); ++x) {
      if (front.At(x, y) != clean.At(x, y)) return true;
    }
  }
  return false;
}

TEST_F(PrinterTest, LineStartRuleOnThePage) {
  struct Case {
    std::string text;
    std::vector<std::pair<int, int>> drawn, empty;  // (line, column) cells
  } cases[] = {
      // The 21st '。' hangs at the end of the line, the 22nd character starts the next one.
      {Repeat("あ", 20) + Sjis("。い"), {{0, 20}, {1, 0}}, {{1, 1}}},
      // '「' would take the last cell: it moves to the next line.
      {Repeat("あ", 19) + Sjis("「い"), {{0, 18}, {1, 0}, {1, 1}}, {{0, 19}}},
      // 'っ' stays at the end of the full line before a plain character ...
      {Repeat("あ", 20) + Sjis("った"), {{0, 20}, {1, 0}}, {{1, 1}}},
      // ... and starts the next line before a closing mark.
      {Repeat("あ", 20) + Sjis("っ」"), {{1, 0}, {1, 1}}, {{0, 20}}},
  };
  for (const Case& c : cases) {
    std::copy(clean.pixels(), clean.pixels() + static_cast<size_t>(clean.stride()) * kHeight, front.pixels());
    windows.at(0).HomeCursor();
    printer->settings().text_speed = 3;
    printer->BeginLine(c.text, "", 0);
    uint32_t t = 0;
    ASSERT_TRUE(RunUntilStop(t).has_value());
    for (auto [line, column] : c.drawn)
      EXPECT_TRUE(CellDrawn(front, clean, windows.at(0), font(), line, column)) << line << "," << column;
    for (auto [line, column] : c.empty)
      EXPECT_FALSE(CellDrawn(front, clean, windows.at(0), font(), line, column)) << line << "," << column;
    printer->ClearPage();
  }
}

TEST_F(PrinterTest, SpeedsPaceTheCharacters) {
  // Frames every millisecond for 450 ms: the number of characters typed by then.
  struct Case {
    int32_t speed;
    uint32_t read_after_450;
  } cases[] = {{0, 5 * 2}, {1, 10 * 2}, {2, 28 * 2}};
  for (const Case& c : cases) {
    printer->ClearPage();
    printer->settings().text_speed = c.speed;
    printer->state().text_mode = 1;
    printer->BeginLine(Repeat("あ", 60), "", 0);
    for (uint32_t t = 1; t <= 450; ++t) printer->Step(t);
    EXPECT_EQ(printer->state().read, c.read_after_450) << "speed " << c.speed;
  }
}

TEST_F(PrinterTest, SpeedThreeInOneStepAndAClickFinishesTyping) {
  printer->settings().text_speed = 3;
  printer->BeginLine(Repeat("あ", 30), "", 0);
  auto stop = printer->Step(16);
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->prompt, PromptKind::kPause);
  EXPECT_EQ(stop->text, Repeat("あ", 30) + "\n");

  printer->DecideRelease(false);
  printer->settings().text_speed = 0;
  printer->state().text_mode = 1;
  printer->BeginLine(Repeat("い", 30), "", 100);
  EXPECT_FALSE(printer->Step(200).has_value());
  EXPECT_EQ(printer->state().read, 2u);
  EXPECT_EQ(printer->DecideRelease(false), TextPrinter::Decided::kFinishTyping);
  stop = printer->Step(216);
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(printer->state().read, 60u);
  EXPECT_EQ(stop->prompt, PromptKind::kPause);
  EXPECT_EQ(printer->state().text_mode, 1);  // the next line types again
}

TEST_F(PrinterTest, PromptsLogAndReadMarks) {
  printer->settings().text_speed = 2;  // speed 3 prints through pause prompts
  printer->BeginLine(Sjis("あ") + "@P" + Sjis("い") + "\\N" + Sjis("う") + "@F", "", 0);
  uint32_t t = 0;
  auto stop = RunUntilStop(t);
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->prompt, PromptKind::kPause);
  EXPECT_EQ(stop->text, Sjis("あ"));
  EXPECT_EQ(host->waits.back(), TextPrinter::kWaitPause);
  EXPECT_EQ(printer->DecideRelease(false), TextPrinter::Decided::kPauseEnded);
  EXPECT_EQ(host->waits.back(), 0u);
  EXPECT_TRUE(printer->active());

  stop = RunUntilStop(t);
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->prompt, PromptKind::kPage);
  EXPECT_EQ(stop->text, Sjis("あい\nう"));
  EXPECT_EQ(printer->state().log, Sjis("あい") + "\\N" + Sjis("う"));
  EXPECT_EQ(host->waits.back(), TextPrinter::kWaitPage);
  EXPECT_EQ(host->marks, 1);
  EXPECT_EQ(host->finished, 1);
  EXPECT_FALSE(printer->active());

  EXPECT_EQ(printer->DecideRelease(true), TextPrinter::Decided::kPageCleared);
  EXPECT_EQ(host->waits.back(), 0u);
  EXPECT_TRUE(printer->state().log.empty());
  EXPECT_EQ(windows.at(0).cursor_x, windows.at(0).left_margin);

  // A line without a page prompt ends at the pause prompt with the line's end in the log; 'i'
  // gives the script back at once.
  printer->BeginLine(Sjis("え"), "", t);
  stop = RunUntilStop(t);
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->prompt, PromptKind::kPause);
  EXPECT_EQ(printer->state().log, Sjis("え") + "\\n");
  EXPECT_EQ(windows.at(0).line, 1);
  printer->DecideRelease(false);
  printer->BeginLine(Sjis("お") + "@i", "", t);
  stop = RunUntilStop(t);
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->prompt, PromptKind::kNone);
  EXPECT_EQ(host->waits.back(), 0u);
  EXPECT_TRUE(printer->state().text_continues);
  EXPECT_EQ(printer->state().log, Sjis("え") + "\\n" + Sjis("お"));
  EXPECT_EQ(host->marks, 3);
}

TEST_F(PrinterTest, TheNameBufferEmptiesAtTheClosingQuote) {
  printer->settings().text_speed = 0;
  printer->BeginLine("[" + Sjis("太郎") + "]" + Sjis("「あ『い』う」え"), Sjis("太郎"), 0);
  std::vector<bool> named;
  for (uint32_t t = 100; printer->active() && t < 5000; t += 100) {
    printer->Step(t);
    named.push_back(!printer->state().name.empty());
  }
  // 「 あ 『 い 』 う 」 え: the inner 』 leaves the speech open, the closing 」 ends it.
  EXPECT_EQ(named, (std::vector<bool>{true, true, true, true, true, true, false, false, false}));
}

TEST_F(PrinterTest, TheSpeakerOnThePlateOrInBrackets) {
  struct Case {
    bool framed;
    int32_t first_line;  // the line the text starts on
  } cases[] = {{true, 0}, {false, 1}};
  for (const Case& c : cases) {
    Layout(20, 4, c.framed);
    printer->ClearPage();
    printer->settings().text_speed = 3;
    printer->BeginLine("[" + Sjis("花子") + "]" + Sjis("こんにちは") + "@F", Sjis("花子"), 0);
    uint32_t t = 0;
    auto stop = RunUntilStop(t);
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->speaker, Sjis("花子"));
    EXPECT_EQ(stop->text, Sjis("こんにちは"));
    const MessageWindow& w = windows.at(0);
    EXPECT_EQ(w.cursor_y, w.top_margin + c.first_line * (font().size() + w.line_spacing)) << c.framed;
    EXPECT_EQ(w.column, 5);
  }
}

TEST_F(PrinterTest, AClickWithEveryWindowHiddenOnlyShowsThem) {
  printer->settings().text_speed = 3;
  printer->BeginLine(Sjis("あ") + "@P" + Sjis("い"), "", 0);
  uint32_t t = 0;
  ASSERT_TRUE(RunUntilStop(t).has_value());
  windows.at(0).state = MessageWindow::kHidden;
  EXPECT_EQ(printer->DecideRelease(true), TextPrinter::Decided::kPauseEnded)
      << "the auto advance is not used up";
  windows.at(0).state = MessageWindow::kOpen;
  printer->BeginLine(Sjis("あ") + "@P" + Sjis("い"), "", t);
  ASSERT_TRUE(RunUntilStop(t).has_value());
  // Hidden: the engine shows the screen without the window.
  windows.at(0).state = MessageWindow::kHidden;
  const std::vector<uint32_t> shown(front.pixels(),
                                    front.pixels() + static_cast<size_t>(front.stride()) * kHeight);
  std::copy(clean.pixels(), clean.pixels() + shown.size(), front.pixels());
  const uint32_t read = printer->state().read;
  EXPECT_EQ(printer->DecideRelease(false), TextPrinter::Decided::kShownWindows);
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), front.pixels())) << "the window and its text are back";
  EXPECT_EQ(windows.at(0).state, MessageWindow::kOpen);
  EXPECT_EQ(host->waits.back(), TextPrinter::kWaitPause);
  EXPECT_EQ(printer->state().read, read);
  EXPECT_EQ(printer->DecideRelease(false), TextPrinter::Decided::kPauseEnded);

  // Hidden while typing: the next step shows the window with what was typed, and goes on.
  printer->ClearPage();
  printer->settings().text_speed = 0;
  printer->BeginLine(Sjis("あいう"), "", 0);
  printer->Step(100);
  windows.at(0).state = MessageWindow::kHidden;
  std::copy(clean.pixels(), clean.pixels() + shown.size(), front.pixels());
  printer->Step(200);
  EXPECT_EQ(windows.at(0).state, MessageWindow::kOpen);
  EXPECT_TRUE(CellDrawn(front, clean, windows.at(0), font(), 0, 0));
  EXPECT_TRUE(CellDrawn(front, clean, windows.at(0), font(), 0, 1));
  EXPECT_EQ(windows.at(0).column, 2);
}

TEST_F(PrinterTest, SkippingRunsThroughPromptsAndStopsAtUnreadText) {
  host->cv = "voice/";
  printer->StartSkip();
  printer->BeginLine(Sjis("あ") + "@P@Cv001" + Sjis("い") + "@F", "", 0);
  auto stop = printer->Step(16);
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->prompt, PromptKind::kNone);
  EXPECT_EQ(host->clear_queued, 1);
  EXPECT_TRUE(host->voices.empty());
  EXPECT_EQ(host->waits.back(), TextPrinter::kWaitTyping) << "the clear-text effect ends the wait";
  printer->ClearPage();
  EXPECT_EQ(host->waits.back(), 0u);

  // Unread text: skip read text falls back to typing, the forced skip ends through the host.
  host->line_read = false;
  printer->BeginLine(Repeat("う", 5), "", 100);
  EXPECT_FALSE(printer->Step(116).has_value());
  EXPECT_EQ(printer->state().text_mode, 1);
  EXPECT_EQ(printer->state().read, 2u);
  printer->ClearPage();
  printer->ForceSkip();
  printer->BeginLine(Repeat("う", 5), "", 200);
  printer->Step(216);
  EXPECT_EQ(host->skip_ended, 1);
}

TEST_F(PrinterTest, VoicesGoToTheHost) {
  printer->settings().text_speed = 3;
  printer->BeginLine("@Cabc_01" + Sjis("あ") + "\\cxyz@P", "", 0);
  uint32_t t = 0;
  // No "cv" yet: the message, and the step ends; the text goes on on the next step.
  EXPECT_FALSE(printer->Step(t += 16).has_value());
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].text, Sjis("cvコマンドが未使用です。"));
  EXPECT_EQ(dialogs_.boxes[0].caption, Sjis("デバッグ"));
  host->cv = "cv/";
  ASSERT_TRUE(RunUntilStop(t).has_value());
  EXPECT_EQ(host->voices, (std::vector<std::string>{"cv/xyz"}));
  EXPECT_EQ(printer->state().read, printer->state().page.size());
}

TEST_F(PrinterTest, BadInputShowsAMessageAndGoesOn) {
  struct Case {
    std::string text;
    const char* message;  // nullptr: none
  } cases[] = {
      {Sjis("あ") + "\x81", nullptr},      // a lead byte at the very end
      {"\x81\x20" + Sjis("い"), nullptr},  // a trail byte out of range
      {"\xFF\xFD" + Sjis("う"), nullptr},
      {Sjis("あ") + "@Z" + Sjis("い"), "表示文字列に不明な制御文字 @Z があります。読み飛ばします。"},
      {Sjis("あ") + "\\" + Sjis("い"), "表示文字列に不明な制御文字 \\い があります。読み飛ばします。"},
      {Sjis("あ") + "@", "表示文字列に不明な制御文字 @ があります。読み飛ばします。"},
      {"[" + Sjis("名前のまま終わる"), nullptr},               // a name without its ']'
      {Sjis("あ") + "@Cabcdefghijklmnopqrstuvwxyz", nullptr},  // an overlong voice name
  };
  host->cv = "cv/";
  for (const Case& c : cases) {
    dialogs_.boxes.clear();
    printer->ClearPage();
    printer->settings().text_speed = 3;
    printer->BeginLine(c.text, "", 0);
    uint32_t t = 0;
    auto stop = RunUntilStop(t);
    ASSERT_TRUE(stop.has_value()) << c.text;
    EXPECT_EQ(printer->state().read, printer->state().page.size()) << c.text;
    if (c.message) {
      ASSERT_EQ(dialogs_.boxes.size(), 1u) << c.text;
      EXPECT_EQ(dialogs_.boxes[0].text, Sjis(c.message));
    } else {
      EXPECT_TRUE(dialogs_.boxes.empty()) << c.text;
    }
  }
}

TEST_F(PrinterTest, RandomBytesAlwaysFinishTheLine) {
  // Pages of bytes that the printer treats specially, mixed with text, at every speed and skip
  // mode: each line ends within its length in steps and never reads past its end.
  const std::string alphabet = std::string("@\\[]CcNnPpFfi0 9Za\x81\x82\xE0\xEF\xFF\x7F") + std::string(1, 0);
  uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  host->cv = "cv/";
  for (int round = 0; round < 300; ++round) {
    std::string page;
    const size_t length = next() % 60;
    for (size_t i = 0; i < length; ++i)
      page.push_back(next() % 3 ? alphabet[next() % alphabet.size()] : Sjis("あ")[i % 2]);
    printer->ClearPage();
    printer->settings().text_speed = static_cast<int32_t>(next() % 5);
    constexpr int32_t kModes[] = {1, 2, 4, 8};
    printer->state().text_mode = kModes[next() % 4];
    printer->BeginLine(page, "", 0);
    uint32_t t = 0;
    for (size_t step = 0; step < 4 * page.size() + 8 && printer->active(); ++step) {
      printer->Step(t += 100);
      ASSERT_LE(printer->state().read, printer->state().page.size());
      if (printer->prompt() == PromptKind::kPause) printer->DecideRelease(false);
    }
    EXPECT_FALSE(printer->active()) << "round " << round;
  }
}

TEST_F(PrinterTest, ACellThatReachesTheRightEdgeIsSkippedAndTheNextAdvances) {
  // The game screen's 1280 pixels: a cell reaching x = 1280 is not drawn.
  CBuffer wide_clean, wide;
  wide_clean.Create(CBuffer::kMemory, 40, 1280, nullptr);
  wide.Create(CBuffer::kMemory, 40, 1280, nullptr);
  test::RecordingHost wide_host(windows, wide_clean, wide, nullptr);
  TextPrinter p(font(), windows, wide, wide_clean, dialogs_, wide_host);
  MessageWindow& w = windows.at(0);
  const int32_t cell = font().cell_width(), drawn_width = (cell + 7) / 8 * 8;
  // Characters 0 and 1 fit; the drawn width of character 2 ends at x = 1280.
  const int32_t x0 = 1280 - drawn_width - 2 * cell;
  w.x = static_cast<int16_t>(x0);
  w.y = 0;
  w.left_margin = 0;
  w.top_margin = 4;
  w.chars_per_line = 10;
  w.HomeCursor();
  p.settings().text_speed = 3;
  p.BeginLine(Repeat("あ", 4) + "@i", "", 0);
  ASSERT_TRUE(p.Step(16).has_value());
  auto drawn = [&](int32_t x0) {
    for (int32_t y = 0; y < 40; ++y) {
      for (int32_t x = x0; x < std::min(1280, x0 + cell); ++x)
        if (wide.At(x, y) != 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(drawn(x0));
  EXPECT_TRUE(drawn(x0 + cell));
  EXPECT_FALSE(drawn(x0 + 2 * cell));
  EXPECT_EQ(w.column, 4);
  EXPECT_EQ(w.cursor_x, 4 * cell);
}

TEST_F(PrinterTest, ThePromptAnimatesAndLeavesThePageAsItWas) {
  MessageWindow& w = windows.at(0);
  w.pause_prompt = test::FramesPicture("pause", 16, 16, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
  printer->settings().text_speed = 2;
  printer->BeginLine(Sjis("あい") + "@P" + Sjis("う"), "", 0);
  uint32_t t = 0;
  ASSERT_TRUE(RunUntilStop(t).has_value());
  EXPECT_EQ(w.pause_prompt.x, w.left_margin + 2 * font().cell_width());
  const std::vector<uint32_t> before(front.pixels(),
                                     front.pixels() + static_cast<size_t>(front.stride()) * kHeight / 4);
  const int32_t px = w.x + w.pause_prompt.x + 8, py = w.y + w.pause_prompt.y + 8;
  std::vector<uint32_t> centre;
  for (uint32_t dt : {0u, 70u, 140u, 210u}) {
    printer->AnimatePrompt(t + dt);
    const uint32_t c = front.At(px, py);
    centre.push_back((c & 0xFF) > 0xF0 ? 0 : (c >> 8 & 0xFF) > 0xF0 ? 1 : (c >> 16 & 0xFF) > 0xF0 ? 2 : 9);
  }
  // From the last frame (blue, byte 0) to the first (red, byte 2), then round again.
  EXPECT_EQ(centre, (std::vector<uint32_t>{0, 1, 2, 0}));
  printer->DecideRelease(false);
  const std::vector<uint32_t> after(front.pixels(), front.pixels() + before.size());
  EXPECT_EQ(before, after);
}

TEST_F(PrinterTest, RedrawingThePageGivesThePictureItHad) {
  Layout(8, 4, false);
  printer->settings().edge_width = 1;
  printer->settings().text_speed = 3;
  printer->BeginLine("[" + Sjis("花子") + "]" + Sjis("「わたしは、ここにいる。ずっと」") + "@F", Sjis("花子"),
                     0);
  uint32_t t = 0;
  ASSERT_TRUE(RunUntilStop(t).has_value());
  const std::vector<uint32_t> printed(front.pixels(),
                                      front.pixels() + static_cast<size_t>(front.stride()) * kHeight);
  const MessageWindow cursor = windows.at(0);
  std::copy(clean.pixels(), clean.pixels() + printed.size(), front.pixels());
  printer->RedrawPage(std::nullopt, true);
  EXPECT_TRUE(std::equal(printed.begin(), printed.end(), front.pixels()));
  EXPECT_EQ(windows.at(0).cursor_x, cursor.cursor_x);
  EXPECT_EQ(windows.at(0).line, cursor.line);
}

TEST_F(PrinterTest, ThePageGoesOnFromItsSavedState) {
  // Straight through: the pause prompt, a click, the rest of the page.
  printer->settings().text_speed = 2;
  const std::string text = Sjis("はじめの文。") + "@P" + Sjis("つづきの文。") + "@F";
  printer->BeginLine(text, "", 0);
  uint32_t t = 0;
  ASSERT_EQ(RunUntilStop(t)->prompt, PromptKind::kPause);
  const PrinterState saved = printer->state();
  EXPECT_EQ(printer->Step(t + 100), std::nullopt) << "no printing while the prompt waits";
  printer->DecideRelease(false);
  ASSERT_EQ(RunUntilStop(t)->prompt, PromptKind::kPage);
  const std::vector<uint32_t> straight(front.pixels(),
                                       front.pixels() + static_cast<size_t>(front.stride()) * kHeight);

  // Loaded at the pause prompt into a fresh screen: the page redrawn from the log, then a click.
  std::copy(clean.pixels(), clean.pixels() + straight.size(), front.pixels());
  windows.at(0).HomeCursor();
  TextPrinter loaded(font(), windows, front, clean, dialogs_, *host);
  loaded.settings() = printer->settings();
  loaded.state() = saved;
  loaded.RedrawPage(std::nullopt, true);
  EXPECT_EQ(loaded.DecideRelease(false), TextPrinter::Decided::kPauseEnded);
  std::optional<TextStop> stop;
  for (int i = 0; i < 100 && !stop; ++i) stop = loaded.Step(t += 16);
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->text, Sjis("はじめの文。つづきの文。"));
  EXPECT_EQ(loaded.state().log, Sjis("はじめの文。つづきの文。"));
  EXPECT_TRUE(std::equal(straight.begin(), straight.end(), front.pixels()));
}

}  // namespace
}  // namespace nem
