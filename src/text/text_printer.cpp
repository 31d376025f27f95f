/*
 * Types a page of Shift-JIS text into the current message window, one element at a time, and halts
 * at prompts. BeginLine loads the page; repeated Step calls then take elements from it through
 * ProcessElement until a glyph is due to wait or the text stops, and return a TextStop in the
 * latter case. AnimatePrompt runs while a prompt waits, and DecideRelease ends that wait.
 * RedrawPage sends the logged text through the same ProcessElement with `replay_` set, so a
 * redrawn page is laid out by the same rules. Changed areas gather in `marked_` until
 * PresentMarked hands them to the host.
 */
#include "text/text_printer.h"

#include <algorithm>

#include "graphics/blit.h"
#include "platform/sjis.h"

namespace nem {
namespace {

constexpr size_t kMaxVoiceName = 16;

bool IsEscape(char c) {
  return c == '@' || c == '\\';
}

// Two-byte code of the character at `text` (0 past the end): the line-start rule looks at codes.
int32_t CodeAt(std::string_view text) {
  // A one-byte character is paired with whatever follows it: "AB" gives 0x4142 and a final "A"
  // gives 0x4100. Both lie below 0x8101, so none of the class tests below match them.
  if (text.empty()) return 0;
  const auto hi = static_cast<unsigned char>(text[0]);
  const auto lo = text.size() > 1 ? static_cast<unsigned char>(text[1]) : 0u;
  return static_cast<int32_t>(hi << 8 | lo);
}

bool IsNewLineEscape(std::string_view text) {
  return text.size() >= 2 && IsEscape(text[0]) && (text[1] == 'n' || text[1] == 'N');
}

// Closing marks: '、' '。' '？' '！' ... and the closing brackets.
bool IsClosing(int32_t code) {
  // From 0x8150 on, brackets come in pairs with the closing one on the even code: '「' is 0x8175
  // and '」' 0x8176. The first range also takes in 0x8140, the full-width space, which may
  // therefore hang past a line like a full stop.
  return (code >= 0x8101 && code <= 0x814F) || (code >= 0x8150 && code <= 0x817B && code % 2 == 0);
}
// '々' 'ー' '…'.
bool IsProlonging(int32_t code) {
  return code == 0x8158 || code == 0x815B || code == 0x8163;
}
bool IsSmallKana(int32_t code) {
  // Listed singly because neither a range nor parity picks the small kana out: 'ょ' is 0x82E5, odd,
  // while 'ゎ' is 0x82EC, even.
  switch (code) {
    case 0x829F:
    case 0x82A1:
    case 0x82A3:
    case 0x82A5:
    case 0x82A7:
    case 0x82C1:
    case 0x82E1:
    case 0x82E3:
    case 0x82E5:
    case 0x82EC:
    case 0x8340:
    case 0x8342:
    case 0x8344:
    case 0x8346:
    case 0x8348:
    case 0x8362:
    case 0x8383:
    case 0x8385:
    case 0x8387:
    case 0x838E:
    case 0x8395:
    case 0x8396:
      return true;
    default:
      return false;
  }
}
bool IsOpening(int32_t code) {
  return code >= 0x8165 && code <= 0x817B && code % 2 == 1;
}

// Length of the character at `text`, never past its end (a lead byte at the very end is one byte).
size_t CharLength(std::string_view text) {
  // Gives 0 for empty text, which is why loops that advance by this length raise it to at least 1.
  return std::min(static_cast<size_t>(GlyphLength(text)), text.size());
}

platform::Rect Union(const platform::Rect& a, const platform::Rect& b) {
  // An empty rectangle has to be skipped, not merged: {0, 0, 0, 0} would otherwise stretch the
  // result to the screen's corner.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace

std::string_view PromptName(PromptKind prompt) {
  switch (prompt) {
    case PromptKind::kPause:
      return "pause";
    case PromptKind::kPage:
      return "page";
    case PromptKind::kNone:
      break;
  }
  return "none";
}

// Decides whether the line ends before `rest`; `column` counts the cells already used. With 20
// characters per line, column 19 breaks only before an opening bracket, so that it does not end
// the line. At 20 a closing mark may still hang in a 21st cell, and at 21 an ordinary character or
// a second closing mark goes to the next line.
bool BreakBeforeNext(std::string_view rest, int32_t column, int32_t chars_per_line) {
  const int32_t n = CodeAt(rest);
  if (column < chars_per_line) return column == chars_per_line - 1 && IsOpening(n);
  const bool at_length = column == chars_per_line;
  if (IsNewLineEscape(rest)) return false;  // the escape breaks the line itself
  if (rest.empty() || rest[0] == '\0') return false;
  // An '@' escape met exactly at the line length stays on this line, so a picture glyph such as
  // "@0" hangs one cell.
  if (rest[0] == '@' && at_length) return false;
  if (IsClosing(n) && at_length) return false;  // the mark hangs one cell past the line
  if (IsProlonging(n) || IsSmallKana(n)) {
    const std::string_view after = rest.substr(std::min<size_t>(2, rest.size()));
    if (IsNewLineEscape(after)) return false;
    // At the line length a small kana or 'ー' hangs alone, but if a closing mark follows, both move
    // down, since only one cell may hang. Past the length something already hangs, so the line
    // breaks in either case.
    return IsClosing(CodeAt(after)) || !at_length;
  }
  return true;
}

void DrawCharAtCursor(CAntiFont& font, CBuffer& dst, const MessageWindow& window, std::string_view ch,
                      const PrinterSettings& settings) {
  DrawEdgedChar(font, dst, window.x + window.cursor_x, window.y + window.cursor_y, ch, settings.colour,
                settings.edge_colour, settings.edge_width, settings.anti_alias);
}

TextPrinter::TextPrinter(CAntiFont& font, MessageWindows& windows, CBuffer& front, const CBuffer& clean,
                         platform::Dialogs& dialogs, PrinterHost& host)
    : font_(font), windows_(windows), front_(front), clean_(clean), dialogs_(dialogs), host_(host) {}

void TextPrinter::Message(std::string_view text) {
  dialogs_.MessageBox(Sjis(kDebugCaption), text, platform::BoxButtons::kOk, platform::BoxIcon::kNone);
}

// The wait is held both in the printer's state and by the host; changing it here keeps the two
// equal.
void TextPrinter::SetWait(uint32_t wait) {
  state_.wait = wait;
  host_.SetWaitState(wait);
}

// Leaves the wait alone, because a finished line can still stand at a prompt; the wait is set
// separately by the callers.
void TextPrinter::Finish() {
  state_.active = false;
  host_.PrinterFinished();
}

// Adds a line to the current page: the cursor, the log and `shown_` carry on from the line before,
// and ClearPage is what empties them. An empty speaker keeps the previous name. The text mode is
// also kept, so a running skip continues into the new line.
void TextPrinter::BeginLine(std::string_view text, std::string_view speaker, uint32_t now_ms) {
  text = text.substr(0, std::min(text.size(), PrinterState::kBufferSize - 1));
  state_.page.assign(text);
  state_.read = 0;
  state_.log_start = 0;
  if (!speaker.empty()) state_.name.assign(speaker);
  state_.text_continues = false;
  state_.active = true;
  state_.last_char_ms = now_ms;
  warned_escape_ = false;
  SetWait(kWaitTyping);
}

// Keeps the log within kBufferSize - 1 bytes by dropping what does not fit. The inner min stops
// the unsigned subtraction from wrapping; a log 3 bytes short of the limit takes 3 more bytes.
void TextPrinter::AppendLog(size_t from, size_t to) {
  to = std::min(to, state_.page.size());
  if (from >= to) return;
  const size_t room =
      PrinterState::kBufferSize - 1 - std::min(state_.log.size(), PrinterState::kBufferSize - 1);
  state_.log.append(state_.page, from, std::min(to - from, room));
}

void TextPrinter::Mark(const platform::Rect& rect) {
  marked_ = Union(marked_, rect);
}

void TextPrinter::MarkWindow(const MessageWindow& w) {
  if (w.frame.HasPicture()) {
    Mark({w.x + w.frame.x, w.y + w.frame.y, w.x + w.frame.x + w.frame.width,
          w.y + w.frame.y + w.frame.height});
  } else {
    Mark({w.x, w.y, w.x + w.width, w.y + w.height});
  }
  if (settings_.play_mode == 1) {
    Mark({w.x + 222, w.y + 63, w.x + 222 + settings_.plate_width, w.y + 63 + settings_.plate_height});
  }
}

// The marks are dropped even when nothing is presented, so areas touched during a replay do not
// leak into a later step.
void TextPrinter::PresentMarked() {
  if (!marked_.Empty() && !replay_) host_.Present(marked_);
  marked_ = {};
}

void TextPrinter::NextLine(MessageWindow& w) const {
  w.cursor_x = w.left_margin;
  w.column = 0;
  w.cursor_y = static_cast<int16_t>(w.cursor_y + w.line_spacing + font_.size());
  w.line = static_cast<uint8_t>(w.line + 1);
  if (w.line >= w.lines_per_window) {
    w.line = 0;
    w.cursor_y = w.top_margin;
  }
}

// Draws one glyph and moves the cursor on; `rest` is the text after it, needed to decide the line
// break ahead of the next character. ShowName passes `count_quotes` as false so that the name and
// its brackets stay out of the quotation count and `shown_`.
void TextPrinter::PutChar(MessageWindow& w, std::string_view ch, std::string_view rest, bool count_quotes) {
  std::string glyph(ch);
  if (glyph.size() == 2 && glyph[0] == '\\') glyph[0] = '@';  // a picture glyph by either escape
  DrawCharAtCursor(font_, front_, w, glyph, settings_);
  if (count_quotes) {
    const int32_t code = CodeAt(ch);
    // Counts nested quotation marks: '「', '『', '』', '」' give 1, 2, 1, 0, and the speaker's name is
    // cleared only when the outermost one closes.
    if (code == 0x8175 || code == 0x8177 || code == 0x8169) ++state_.quotation;
    if (code == 0x8176 || code == 0x8178 || code == 0x816A) {
      if (--state_.quotation <= 0) state_.name.clear();
    }
    shown_.append(glyph);
  }
  const int32_t step = w.char_spacing + font_.cell_width();
  // Has to use the cursor before it moves below, or the marked cell would be the next one.
  Mark({w.x + w.cursor_x, w.y + w.cursor_y, w.x + w.cursor_x + step,
        w.y + w.cursor_y + w.line_spacing + font_.size()});
  w.column = static_cast<uint8_t>(w.column + 1);
  w.cursor_x = static_cast<int16_t>(w.cursor_x + step);
  if (BreakBeforeNext(rest, w.column, w.chars_per_line)) NextLine(w);
}

// With a frame picture the name goes on the plate; without one it is typed as the first text line
// in 【】. In both cases the caller then moves the cursor down one line. With a top margin of 10 and
// a line height of 30, the plate case leaves the cursor at -20 and text starts at 10, while the
// other case starts it at 40.
void TextPrinter::ShowName(MessageWindow& w, std::string_view name) {
  w.cursor_x = w.left_margin;
  w.column = w.line = 0;
  w.cursor_y = w.top_margin;
  if (w.state == MessageWindow::kHidden) {
    w.state = MessageWindow::kOpen;
    host_.RecomposeWindow(w);
    MarkWindow(w);
  }
  speaker_.assign(name);
  const int32_t step = w.char_spacing + font_.cell_width();
  const int32_t line_height = w.line_spacing + font_.size();
  if (w.frame.HasPicture()) {
    int32_t x = w.x + step + 222;
    // Centres the glyph height, edge included, on the plate: plate height 96, edge 2 and font size
    // 24 give 64 + 48 - 13 = 99 below the window's top.
    const int32_t y = w.y + 64 + settings_.plate_height / 2 - (settings_.edge_width + font_.size()) / 2;
    for (size_t i = 0; i < name.size();) {
      const size_t n = std::max<size_t>(1, CharLength(name.substr(i)));
      DrawEdgedChar(font_, front_, x, y, name.substr(i, n), settings_.colour, settings_.edge_colour,
                    settings_.edge_width, settings_.anti_alias);
      x += step;
      i += n;
    }
    // The text then starts on the first line: the caller moves the cursor down by one line.
    w.cursor_y = static_cast<int16_t>(w.cursor_y - line_height);
    // Line was set to 0 above, so this byte holds 255 until the caller sets it back to 0.
    w.line = static_cast<uint8_t>(w.line - 1);
    Mark({w.x + 222, w.y + 63, w.x + 222 + settings_.plate_width, w.y + 63 + settings_.plate_height});
    return;
  }
  const std::string shown = Sjis("【") + std::string(name) + Sjis("】");
  const std::string_view all(shown);
  for (size_t i = 0; i < all.size();) {
    const size_t n = std::max<size_t>(1, CharLength(all.substr(i)));
    PutChar(w, all.substr(i, n), all.substr(i + n), false);
    i += n;
  }
  Mark({w.x, w.y + w.top_margin, w.x + w.width, w.y + w.top_margin + line_height});
}

TextStop TextPrinter::Describe(PromptKind kind) const {
  return {windows_.current_index(), speaker_, shown_, kind};
}

// Only records the prompt. Frame -1 means nothing is drawn yet, which makes the first
// AnimatePrompt call save the pixels underneath before drawing.
void TextPrinter::StopAt(PromptKind kind, MessageWindow& window, uint32_t now_ms) {
  prompt_ = kind;
  prompt_start_ms_ = now_ms;
  prompt_frame_ = -1;
  under_prompt_.clear();
  prompt_rect_ = {};
  MarkWindow(window);
}

// Shows one message per line of text, as BeginLine resets the flag, and none during a replay. The
// message text must contain "%s": std::string::replace throws std::out_of_range without it.
void TextPrinter::WarnEscape(std::string_view escape) {
  if (warned_escape_ || replay_) return;
  warned_escape_ = true;
  std::string text = Sjis(kUnknownEscape);
  const size_t at = text.find("%s");
  text.replace(at, 2, escape);
  Message(text);
}

// Handles one element at `state_.read`: a glyph, an escape, a bracketed name or the end of the
// page. The result steers Step: kDrew may end the step for pacing, kContinue goes straight on,
// kEndStep ends it without a stop, kStop ends it. Escape branches advance `read` before their
// replay exit, so a replay moves forward without prompts, voices, log entries or waits.
TextPrinter::Element TextPrinter::ProcessElement(MessageWindow& w, uint32_t now_ms,
                                                 std::optional<TextStop>& stop) {
  const std::string_view page(state_.page);
  const size_t at = std::min<size_t>(state_.read, page.size());
  const std::string_view rest = page.substr(at);
  const int32_t mode = state_.text_mode;
  const bool stops = mode <= 2;

  if (rest.empty() || rest[0] == '\0') {
    if (replay_) return Element::kStop;
    if (!page.empty()) {
      AppendLog(state_.log_start, at);
      // Logs the two characters backslash and 'n', not a line feed, so that a replay of the log
      // meets a newline escape and breaks the line here again.
      if (state_.log.size() + 2 < PrinterState::kBufferSize) state_.log.append("\\n");
      shown_.push_back('\n');
      state_.log_start = 0;
      host_.MarkRead();
      // Taken before NextLine, because the prompt belongs at the end of the text and NextLine
      // moves the cursor away from it.
      const platform::Point p = MessageWindows::PromptPosition(w, font_.size());
      w.pause_prompt.x = static_cast<int16_t>(p.x);
      w.pause_prompt.y = static_cast<int16_t>(p.y);
      NextLine(w);
    }
    Finish();
    // Mode 1 is restored here so that a line hurried by DecideRelease (mode 2) does not make the
    // next one appear at once. An empty page, as ClearPage leaves it, ends without a prompt.
    if (!page.empty() && stops && settings_.text_speed < 4) {
      state_.text_mode = 1;
      SetWait(kWaitPause);
      StopAt(PromptKind::kPause, w, now_ms);
      stop = Describe(PromptKind::kPause);
    } else {
      SetWait(0);
      stop = Describe(PromptKind::kNone);
    }
    return Element::kStop;
  }

  if (IsEscape(rest[0]) && (rest.size() < 2 || rest[1] == '\0')) {
    // An escape character with nothing after it.
    state_.read = static_cast<uint32_t>(at + 1);
    WarnEscape(rest.substr(0, 1));
    return Element::kContinue;
  }
  if (IsEscape(rest[0])) {
    const char e = rest[1];
    const char upper = static_cast<char>(e >= 'a' && e <= 'z' ? e - 32 : e);
    if (e >= '0' && e <= '9') {
      state_.read = static_cast<uint32_t>(at + 2);
      PutChar(w, rest.substr(0, 2), rest.substr(2), true);
      return Element::kDrew;
    }
    // The voice name runs for up to 16 bytes and ends early at a two-byte character, an escape or
    // '['. For "@cab12「" `end` goes from 2 to 6 and the name is "ab12". One-byte text directly
    // after a name would be taken as part of it.
    if (upper == 'C') {
      size_t end = 2;
      while (end < rest.size() && end - 2 < kMaxVoiceName) {
        const auto c = static_cast<unsigned char>(rest[end]);
        if (c == 0 || IsGlyphLead(c) || c == '@' || c == '\\' || c == '[') break;
        ++end;
      }
      state_.read = static_cast<uint32_t>(at + end);
      if (replay_) return Element::kContinue;
      const std::optional<std::string> folder = host_.StringVariable("cv");
      // The name is already passed over, so after this message the next Step goes on with the text
      // behind it.
      if (!folder) {
        Message(Sjis(kNoVoiceFolder));
        return Element::kEndStep;
      }
      if ((mode == 1 || mode == 2) && settings_.text_speed < 4) {
        // Folder and name are joined as they are, so any separator has to be part of the
        // variable's value.
        host_.PlayVoice(*folder + std::string(rest.substr(2, end - 2)));
      }
      return Element::kContinue;
    }
    if (upper == 'N') {
      state_.read = static_cast<uint32_t>(at + 2);
      NextLine(w);
      shown_.push_back('\n');
      return Element::kContinue;
    }
    if (upper == 'P') {
      state_.read = static_cast<uint32_t>(at + 2);
      if (replay_) return Element::kContinue;
      // The log takes the text up to the escape and restarts behind it, so pauses are not logged
      // and do not return in a redraw from the log.
      AppendLog(state_.log_start, at);
      state_.log_start = state_.read;
      // Mode 2 runs through this pause, although it does stop at a page prompt and at the end of
      // the text. The line stays active here, so once the wait is cleared Step resumes at `read`.
      if (mode <= 1) {
        const platform::Point p = MessageWindows::PromptPosition(w, font_.size());
        w.pause_prompt.x = static_cast<int16_t>(p.x);
        w.pause_prompt.y = static_cast<int16_t>(p.y);
        SetWait(kWaitPause);
        StopAt(PromptKind::kPause, w, now_ms);
        stop = Describe(PromptKind::kPause);
        return Element::kStop;
      }
      return Element::kContinue;
    }
    // Ends the line as well as the page: whatever follows the escape in this text is not typed. In
    // a skip mode the host is asked to clear the text in place of waiting at a prompt.
    if (upper == 'F') {
      state_.read = static_cast<uint32_t>(at + 2);
      if (replay_) return Element::kContinue;
      Finish();
      AppendLog(state_.log_start, at);
      state_.log_start = 0;
      host_.MarkRead();
      if (stops) {
        if (w.page_prompt_follows_cursor) {
          const platform::Point p = MessageWindows::PromptPosition(w, font_.size());
          w.page_prompt.x = static_cast<int16_t>(p.x);
          w.page_prompt.y = static_cast<int16_t>(p.y);
        }
        SetWait(kWaitPage);
        host_.AllowSaveLoad();
        StopAt(PromptKind::kPage, w, now_ms);
        stop = Describe(PromptKind::kPage);
      } else {
        host_.QueueClearText();
        stop = Describe(PromptKind::kNone);
      }
      return Element::kStop;
    }
    // Ends the line with neither a prompt nor a line break, so the next BeginLine continues at the
    // cursor. It tests `e`, not `upper`: a capital 'I' counts as an unknown escape.
    if (e == 'i') {
      state_.read = static_cast<uint32_t>(at + 2);
      if (replay_) return Element::kStop;
      AppendLog(state_.log_start, at);
      state_.log_start = 0;
      host_.MarkRead();
      state_.text_continues = true;
      SetWait(0);
      Finish();
      stop = Describe(PromptKind::kNone);
      return Element::kStop;
    }
    // Not an escape the printer knows: passed over, with one message a line.
    const size_t length = 1 + std::max<size_t>(1, CharLength(rest.substr(1)));
    // A two-byte character after the escape is passed over whole, 3 bytes in all, so its second
    // byte is not read as text.
    state_.read = static_cast<uint32_t>(at + length);
    WarnEscape(rest.substr(0, length));
    return Element::kContinue;
  }

  if (rest[0] == '[') {
    size_t end = 1;
    // Steps by whole characters because a Shift-JIS second byte can equal ']' (0x5D), as in 'ゾ',
    // 0x83 0x5D.
    while (end < rest.size() && rest[end] != ']' && rest[end] != '\0')
      end += std::max<size_t>(1, CharLength(rest.substr(end)));
    if (end < rest.size() && rest[end] == ']') ++end;
    state_.read = static_cast<uint32_t>(at + end);
    const size_t name_end = rest[end - 1] == ']' ? end - 1 : end;
    // Live typing shows the name BeginLine was given, not the bracketed text. A replay uses the
    // bracketed text, because `state_.name` may have been cleared by a closing quotation mark
    // since.
    ShowName(w, replay_ ? rest.substr(1, name_end - 1) : std::string_view(state_.name));
    w.cursor_x = w.left_margin;
    w.column = w.line = 0;
    w.cursor_y = static_cast<int16_t>(w.cursor_y + w.line_spacing + font_.size());
    return Element::kContinue;
  }

  const size_t n = std::max<size_t>(1, CharLength(rest));
  state_.read = static_cast<uint32_t>(at + n);
  PutChar(w, rest.substr(0, n), rest.substr(n), true);
  return Element::kDrew;
}

// Returns a TextStop when the text halts, and nothing while a prompt waits, no character is due or
// typing simply goes on.
std::optional<TextStop> TextPrinter::Step(uint32_t now_ms) {
  if (!state_.active || state_.wait == kWaitPause || state_.wait == kWaitPage) return std::nullopt;
  MessageWindow* w = windows_.current();
  std::optional<TextStop> stop;
  if (!w) {
    Message(Sjis(kNoWindow));
    Finish();
    SetWait(0);
    return TextStop{-1, {}, shown_, PromptKind::kNone};
  }
  if (w->state == MessageWindow::kHidden) {
    w->state = MessageWindow::kOpen;
    // RedrawPage empties `marked_`, so the window has to be marked after it to be presented at the
    // end of a step.
    RedrawPage(std::nullopt, false);
    MarkWindow(*w);
  }
  if (state_.text_mode == 1) {
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    // Speed 0 draws from 90 ms on, 1 from 45 and 2 from 16. Speed 3 switches to mode 2, which
    // types the rest in one step; higher speeds draw one character per call without delay.
    const uint32_t since = now_ms - state_.last_char_ms;
    switch (settings_.text_speed) {
      case 0:
        if (since < 90) return std::nullopt;
        break;
      case 1:
        if (since <= 44) return std::nullopt;
        break;
      case 2:
        if (since <= 15) return std::nullopt;
        break;
      case 3:
        state_.text_mode = 2;
        break;
      default:
        break;
    }
    state_.last_char_ms = now_ms;
  }
  MarkWindow(*w);

  for (;;) {
    const Element e = ProcessElement(*w, now_ms, stop);
    if (e == Element::kStop || e == Element::kEndStep) break;
    if (e != Element::kDrew) continue;
    // Ends a skip on reaching an unread line. The test follows a drawn character, so with mode 4
    // or 8 that one glyph appears, the mode becomes 1 and the loop ends below; the next characters
    // are timed.
    if (settings_.skip_read_only && Skipping() && !host_.CurrentLineRead()) {
      if (state_.text_mode == 4) {
        state_.text_mode = 1;
      } else {
        host_.EndForcedSkip();
        if (state_.text_mode == 8) state_.text_mode = 1;
      }
    }
    // Modes 0 and 1 draw one glyph per step; the others loop until the text stops.
    if (state_.text_mode == 1 || state_.text_mode == 0) break;
  }
  PresentMarked();
  return stop;
}

void TextPrinter::AnimatePrompt(uint32_t now_ms) {
  if (prompt_ == PromptKind::kNone) return;
  MessageWindow* w = windows_.current();
  if (!w || w->state != MessageWindow::kOpen) return;
  const bool page = prompt_ == PromptKind::kPage;
  const ImageRecord& picture = page ? w->page_prompt : w->pause_prompt;
  if (!picture.HasPicture()) return;
  bool restart = false;
  const int32_t frame = MessageWindows::PromptFrame(now_ms - prompt_start_ms_, picture.frame + 1, restart);
  if (restart) prompt_start_ms_ = now_ms;
  if (frame == prompt_frame_) return;
  if (prompt_frame_ < 0) {
    // Keep what lies under the prompt, so that taking it away leaves the text as it was.
    const int32_t frames = picture.frame + 1;
    const int32_t x = w->x + picture.x, y = w->y + picture.y;
    const int32_t pw = picture.width, ph = frames > 0 ? picture.height / frames : 0;
    // Clipped to the screen so that the reads below stay inside the buffer; a prompt wholly
    // outside gives an empty rectangle and saves nothing. A picture 96 high with `frame` 3 has 4
    // frames, 24 high each.
    prompt_rect_ = {std::max(0, x), std::max(0, y), std::min(front_.width(), x + pw),
                    std::min(front_.height(), y + ph)};
    under_prompt_.clear();
    for (int32_t yy = prompt_rect_.top; yy < prompt_rect_.bottom; ++yy) {
      for (int32_t xx = prompt_rect_.left; xx < prompt_rect_.right; ++xx)
        under_prompt_.push_back(front_.At(xx, yy));
    }
  }
  prompt_frame_ = frame;
  const platform::Rect r =
      MessageWindows::DrawPrompt(clean_, *w, page, frame, settings_.opacity_percent, front_);
  if (!r.Empty()) host_.Present(r);
}

void TextPrinter::RemovePrompt() {
  // Restores only if a frame was drawn and the saved pixels match the rectangle; they are read
  // back in the row order AnimatePrompt stored them.
  if (prompt_frame_ >= 0 && !prompt_rect_.Empty() &&
      under_prompt_.size() == static_cast<size_t>(prompt_rect_.Width()) * prompt_rect_.Height()) {
    size_t i = 0;
    for (int32_t y = prompt_rect_.top; y < prompt_rect_.bottom; ++y) {
      for (int32_t x = prompt_rect_.left; x < prompt_rect_.right; ++x) front_.At(x, y) = under_prompt_[i++];
    }
    host_.Present(prompt_rect_);
  }
  prompt_ = PromptKind::kNone;
  prompt_frame_ = -1;
  under_prompt_.clear();
}

// Tries three uses of the decide in order: showing hidden windows, ending a prompt, hurrying the
// typing. The first that applies uses it up, so showing a window does not also advance the text.
// An automatic decide skips the first.
TextPrinter::Decided TextPrinter::DecideRelease(bool automatic) {
  if (!automatic && windows_.ShowOnDecide()) {
    for (size_t i = 0; i < windows_.size(); ++i) {
      const MessageWindow& w = windows_.at(i);
      if (w.state != MessageWindow::kOpen || static_cast<int32_t>(i) == windows_.current_index()) continue;
      host_.RecomposeWindow(w);
      host_.Present({w.x, w.y, w.x + w.width, w.y + w.height});
    }
    RedrawPage(std::nullopt, true);  // the current window with its text
    return Decided::kShownWindows;
  }
  const uint32_t wait = state_.wait;
  if (wait == kWaitPause || wait == kWaitPage) {
    MessageWindow* w = windows_.current();
    if (!w) {
      Message(Sjis(kNoWindowAtPrompt));
      return Decided::kNothing;
    }
    host_.VoiceAdvance();
    // A pause keeps the page and only takes the prompt away, whereas a page prompt clears the
    // text, the log and the name.
    if (wait == kWaitPause) {
      RemovePrompt();
      SetWait(0);
      return Decided::kPauseEnded;
    }
    if (w->state == MessageWindow::kOpen) state_.text_mode = 1;
    ClearPage();
    return Decided::kPageCleared;
  }
  if (wait == kWaitTyping && state_.active && state_.text_mode != 0) {
    // The next Step types the remaining text at once. Mode 0 is left out by the test above.
    state_.text_mode = 2;
    return Decided::kFinishTyping;
  }
  return Decided::kNothing;
}

// Mode 0 cannot be turned into a skip.
void TextPrinter::StartSkip() {
  if (state_.text_mode != 0) state_.text_mode = 4;
}

// Affects mode 8 only; a skip begun by StartSkip is mode 4 and continues.
void TextPrinter::CancelSkip() {
  if (state_.text_mode == 8) state_.text_mode = 1;
}

// Forgets the prompt without putting its pixels back, because the whole window is recomposed.
// `active` is not touched: a line still running finds an empty page at its next Step and finishes.
void TextPrinter::ClearPage() {
  prompt_ = PromptKind::kNone;
  prompt_frame_ = -1;
  under_prompt_.clear();
  if (MessageWindow* w = windows_.current()) {
    w->HomeCursor();
    host_.RecomposeWindow(*w);
    host_.Present({w->x, w->y, w->x + w->width, w->y + w->height});
  }
  state_.log.clear();
  state_.name.clear();
  state_.page.clear();
  state_.read = state_.log_start = 0;
  shown_.clear();
  speaker_.clear();
  SetWait(0);
}

// Lays the page out again by replaying `text`, or the page so far, from the home cursor. The
// printer state is put back afterwards, but the window's cursor stays where the replay ended, so
// typing continues there.
void TextPrinter::RedrawPage(std::optional<std::string_view> text, bool present) {
  MessageWindow* w = windows_.current();
  if (!w) return;
  w->HomeCursor();
  host_.RecomposeWindow(*w);
  const PrinterState saved = state_;
  state_.page = text ? std::string(*text) : PageSoFar();
  state_.read = 0;
  shown_.clear();
  replay_ = true;
  std::optional<TextStop> unused;
  // The bound is enough because elements consume at least one byte: a page of n bytes needs at
  // most n passes, plus one that meets its end.
  for (size_t guard = 0; guard <= state_.page.size(); ++guard) {
    if (ProcessElement(*w, 0, unused) == Element::kStop) break;
  }
  replay_ = false;
  // Only the layout changed: the page, the log and the name stay as they were.
  const std::string shown = shown_;
  state_ = saved;
  shown_ = shown;
  if (present) {
    MarkWindow(*w);
    PresentMarked();
  }
  marked_ = {};
  prompt_frame_ = -1;  // a waiting prompt is drawn again at its next step
}

// Sets only the prompt's own fields; `state_.wait` is not changed here.
void TextPrinter::RestorePrompt(PromptKind kind, uint32_t now_ms) {
  prompt_ = kind;
  prompt_start_ms_ = now_ms;
  prompt_frame_ = -1;
  prompt_rect_ = {};
  under_prompt_.clear();
  shown_.clear();
  speaker_.clear();
}

std::string TextPrinter::PageSoFar() const {
  std::string text = state_.log;
  // Adds what is typed but not yet logged. For "AB@pCD" the log holds "AB" after the pause and
  // `log_start` is 4; once C is typed, `read` is 5 and the result is "ABC". The `active` test
  // matters because a finished line is already logged with `log_start` back at 0, and would be
  // added twice.
  if (state_.active && state_.log_start <= state_.read && state_.read <= state_.page.size()) {
    text.append(state_.page, state_.log_start, state_.read - state_.log_start);
  }
  return text;
}

}  // namespace nem
