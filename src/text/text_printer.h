// The text printer: story text into the current message window, one character a frame at the
// chosen speed or all at once, with the Japanese line-start rule, the speaker's name (on the name
// plate or as 【name】), edges, voice escapes, and the pause and page prompts it stops at.
//
// Escapes in the page text ('@' or '\' introduces them; letters in either case unless noted):
//   digit   a picture glyph, printed and counted like a character
//   C name  a voice: up to 16 single-byte characters of file name
//   N       new line
//   P       pause prompt: wait for a click, then go on on the same page
//   F       page prompt: wait for a click, then the page is cleared
//   i       (lower case only) end of the text without a prompt
// and '[' name ']' shows the speaker name (the name itself comes from the name buffer).
//
// The printer does not know the engine. It is given the glyph renderer, the window table, the
// front screen and the screen without windows, the platform's dialogs, and a `PrinterHost` for the
// rest. Every call that depends on time takes the clock reading (ms) as a parameter.
//
// How the engine drives it:
//   - a story line: `BeginLine(text, speaker, now)` (wait state 128, the printer becomes active —
//     the engine's text effect);
//   - each frame while `active()` and the wait state is 128 (neither 8 nor 16): `Step(now)`; when
//     it returns a `TextStop`, the runner logs it as its `text` record;
//   - the periodic update: `AnimatePrompt(now)`;
//   - the decide action: `DecidePress()`, then `DecideRelease(automatic)` once it is let go (after
//     the window buttons had their turn);
//   - the skip actions: `StartSkip()`, `ForceSkip()`, `CancelSkip()`; the clear-text effects
//     (1 and 2) that skipping and choices queue: `ClearPage()`;
//   - saving and loading read and write `state()`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/buffer.h"
#include "platform/platform.h"
#include "text/anti_font.h"
#include "text/message_window.h"

namespace nem {

// What the printer needs from the engine. Every member but the first three has a default that
// does nothing, so tests and tools implement only what they look at.
class PrinterHost {
 public:
  virtual ~PrinterHost() = default;
  // The wait state shared with the interpreter changed: 8 at a pause prompt, 16 at a page prompt,
  // 0 when the script may go on (128, typing, is set by `BeginLine`).
  virtual void SetWaitState(uint32_t wait) = 0;
  // `window` is to be recomposed on the front screen without its text (MessageWindows::DrawWindow
  // from the screen without windows, with the game's current look).
  virtual void RecomposeWindow(const MessageWindow& window) = 0;
  // The value of the script's string variable `name`, or nothing when it is not defined.
  virtual std::optional<std::string> StringVariable(std::string_view name) = 0;

  // The printer is done with its line (the text effect is popped).
  virtual void PrinterFinished() {}
  // A page prompt while skipping: queue the effect that clears the window text; the engine then
  // calls `ClearPage` when it runs it.
  virtual void QueueClearText() {}
  // The page prompt allows saving and loading again.
  virtual void AllowSaveLoad() {}
  // Raise the read mark of the current script position to the current line number.
  virtual void MarkRead() {}
  // Whether the current script line counts as read (its stored mark is above the line number).
  virtual bool CurrentLineRead() { return true; }
  // The forced skip ends (through the skip action's handler).
  virtual void EndForcedSkip() {}
  // Play `file` (the "cv" prefix and the voice name) on the voice channel.
  virtual void PlayVoice(std::string_view file) { (void)file; }
  // A decide went on from a prompt: the engine cuts the voice when its setting says so.
  virtual void VoiceAdvance() {}
  // `rect` of the front screen changed and is to be presented.
  virtual void Present(const platform::Rect& rect) { (void)rect; }
};

// The message font's colours and the settings the printer reads.
struct PrinterSettings {
  uint32_t colour = 0xFFFFFF;  // 0x00BBGGRR
  uint32_t edge_colour = 0;
  int32_t edge_width = 0;  // the top byte of the edge value `fnt` sets
  bool anti_alias = true;
  int32_t text_speed = 1;  // 0 ... 3; above 3 no pacing and no stops at the end of a line
  int32_t opacity_percent = 100;
  int32_t play_mode = 0;  // 1 also presents the name plate area with the window
  bool skip_read_only = true;
  int32_t plate_width = 304, plate_height = 96;  // the name cell or the name window
};

// What the save file keeps of the printer, and the rest of its state, as plain data.
struct PrinterState {
  static constexpr size_t kBufferSize = 65536;  // page text and text log hold one byte less

  std::string page;        // the story line with its escapes (Shift-JIS)
  uint32_t read = 0;       // the read position, in bytes from the page start
  uint32_t log_start = 0;  // the first byte of the page not yet in the text log
  std::string log;         // the page as printed; each finished line ends with the escape "\n"
  std::string name;        // the name buffer
  int32_t quotation = 0;   // '「' '『' '（' printed less '」' '』' '）'
  int32_t text_mode = 1;   // 0 idle, 1 typing, 2 instant, 4 skip read text, 8 skip everything
  uint32_t last_char_ms = 0;
  uint32_t wait = 0;            // as last handed to the host
  bool text_continues = false;  // the line ended with the escape 'i'
  bool active = false;          // the printer has a line to print (the text effect is current)
};

enum class PromptKind : uint8_t { kNone, kPause, kPage };

// Where the printer stopped, for the runner's `text` record.
struct TextStop {
  int32_t window = -1;
  std::string speaker;  // the name shown on this page (Shift-JIS), empty for none
  std::string text;     // what the page shows so far, without escapes; "\n" ends a line
  PromptKind prompt = PromptKind::kNone;
};
std::string_view PromptName(PromptKind prompt);  // "pause", "page", "none"

// The line-start rule after a character: `rest` is the text after it, `column` the column the
// cursor moved to. True when the next character is to start a new line.
bool BreakBeforeNext(std::string_view rest, int32_t column, int32_t chars_per_line);

// One character at a window's cursor: the edge copies, then the character (see DrawEdgedChar).
void DrawCharAtCursor(CAntiFont& font, CBuffer& dst, const MessageWindow& window, std::string_view ch,
                      const PrinterSettings& settings);

class TextPrinter {
 public:
  static constexpr std::string_view kDebugCaption = "デバッグ";
  static constexpr std::string_view kNoVoiceFolder = "cvコマンドが未使用です。";
  static constexpr std::string_view kNoWindow = "テキストを表示するカレントウィンドウが設定されていません。";
  static constexpr std::string_view kNoWindowAtPrompt =
      "PND_FPROMPT がアクティブなウィンドウのない状態で発行されました。";
  // Shown once a line for an escape the printer does not know; the escape is passed over.
  static constexpr std::string_view kUnknownEscape =
      "表示文字列に不明な制御文字 %s があります。読み飛ばします。";
  static constexpr uint32_t kWaitTyping = 128, kWaitPause = 8, kWaitPage = 16;

  TextPrinter(CAntiFont& font, MessageWindows& windows, CBuffer& front, const CBuffer& clean,
              platform::Dialogs& dialogs, PrinterHost& host);

  PrinterSettings& settings() { return settings_; }
  PrinterState& state() { return state_; }
  const PrinterState& state() const { return state_; }
  bool active() const { return state_.active; }
  PromptKind prompt() const { return prompt_; }

  // A story line from the interpreter: the text with its escapes and the speaker name (empty when
  // the line names none; the name buffer then keeps what it holds). Wait state 128.
  void BeginLine(std::string_view text, std::string_view speaker, uint32_t now_ms);
  // One frame of printing. A description of the stop when the printer stopped at a prompt or
  // gave the line back to the script.
  std::optional<TextStop> Step(uint32_t now_ms);
  // One step of the prompt's animation (a frame every 66 ms, from the last to the first).
  void AnimatePrompt(uint32_t now_ms);

  // The decide action. The press does nothing for the text (the decision is taken at the
  // release); the release at a pause prompt takes the prompt away and lets the printer go on, at a
  // page prompt clears the page, while typing prints the rest of the page at once. A player's
  // decide (not `automatic`) while every window is hidden only shows them again.
  enum class Decided : uint8_t { kNothing, kShownWindows, kPauseEnded, kPageCleared, kFinishTyping };
  void DecidePress() {}
  Decided DecideRelease(bool automatic);

  // Skip modes: read text only (4, unless the mode is 0), everything (8); the cancel action ends
  // mode 8 (back to 1).
  void StartSkip();
  void ForceSkip() { state_.text_mode = 8; }
  void CancelSkip();
  bool Skipping() const { return state_.text_mode == 4 || state_.text_mode == 8; }

  // The current window emptied: recomposed without text, its cursor at the margins, the text log
  // and the name buffer emptied, the page rewound, wait state 0.
  void ClearPage();
  // The page drawn again into the current window with the same layout (after loading, a system
  // screen or the window toggle): `text`, or when none is given what the page shows so far (the
  // text log and the part of the line printed since).
  void RedrawPage(std::optional<std::string_view> text, bool present);
  std::string PageSoFar() const;
  // After a load: the prompt the restored page waits at (none, pause or page) comes back; its
  // animation starts again at `now_ms` and it is drawn at the next animation step. What the page
  // showed before the load is forgotten (`RedrawPage` lays the restored page out again).
  void RestorePrompt(PromptKind kind, uint32_t now_ms);

 private:
  enum class Element : uint8_t { kContinue, kDrew, kStop, kEndStep };
  Element ProcessElement(MessageWindow& window, uint32_t now_ms, std::optional<TextStop>& stop);
  void PutChar(MessageWindow& window, std::string_view ch, std::string_view rest, bool count_quotes);
  void ShowName(MessageWindow& window, std::string_view name);
  void NextLine(MessageWindow& window) const;
  void AppendLog(size_t from, size_t to);
  void SetWait(uint32_t wait);
  void Finish();
  void StopAt(PromptKind kind, MessageWindow& window, uint32_t now_ms);
  TextStop Describe(PromptKind kind) const;
  void MarkWindow(const MessageWindow& window);
  void Mark(const platform::Rect& rect);
  void PresentMarked();
  void RemovePrompt();
  void Message(std::string_view text);
  void WarnEscape(std::string_view escape);

  CAntiFont& font_;
  MessageWindows& windows_;
  CBuffer& front_;
  const CBuffer& clean_;
  platform::Dialogs& dialogs_;
  PrinterHost& host_;
  PrinterSettings settings_;
  PrinterState state_;

  std::string shown_;    // the page's text as printed, without escapes
  std::string speaker_;  // the name shown on this page
  bool warned_escape_ = false;
  bool replay_ = false;  // RedrawPage: layout and drawing only
  platform::Rect marked_{};

  PromptKind prompt_ = PromptKind::kNone;
  uint32_t prompt_start_ms_ = 0;
  int32_t prompt_frame_ = -1;
  platform::Rect prompt_rect_{};
  std::vector<uint32_t> under_prompt_;  // the front screen under the prompt before it was drawn
};

}  // namespace nem
