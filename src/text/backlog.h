// The backlog: the pages of text already read, shown page by page in a window of their own over
// the screen without the message windows, with the voices of the voiced entries replayed on a
// decide.
//
// An entry is the text log of a finished page or of a decided choice, with the voice name that
// was current when it was added. A page of the backlog ends with an entry whose text ends with
// "\f" or "\F"; the newest entries after the last such mark count as a page of their own. Pages
// are found through an index of the marked entries kept up to date as entries are added, so
// opening and paging never walk the whole list.
//
// A page with more lines than the window holds is shown in several views, each a run of whole
// entries that fits (an entry longer than the window on its own is cut at the last line).
// Paging goes view by view; a page's views are laid out again each time the page is reached.
//
// The backlog knows nothing of the engine: the host passes the wait state and whether the
// current window is open, keeps the wait state itself (setting kWaitState while the backlog is
// open and restoring what a close returns), draws the screen the backlog is drawn over and plays
// the voices through the callback it gives.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/buffer.h"
#include "platform/platform.h"
#include "text/flow_draw.h"
#include "text/message_window.h"

namespace nem {

struct BacklogEntry {
  std::string text;     // Shift-JIS, with the escapes of the page
  std::string voice;    // at most 31 bytes, empty when the page had no voice
  platform::Rect rect;  // where the entry was drawn the last time its page was shown
};

class Backlog {
 public:
  static constexpr uint32_t kWaitState = 0x80000000u;
  static constexpr int32_t kButtons = 5;
  static constexpr size_t kVoiceBytes = 31;
  static constexpr uint32_t kPlainColour = 0xFFFF00;    // an entry without voice
  static constexpr uint32_t kVoicedColour = 0x80FF80;   // an entry with a voice
  static constexpr uint32_t kPointedColour = 0x00FFFF;  // the voiced entry under the pointer
  // Input actions the backlog answers (the values of the input manager).
  static constexpr uint32_t kUp = 4, kDown = 8, kPageUp = 256, kPageDown = 512, kHome = 1024, kEnd = 2048;
  static constexpr std::string_view kCaption = "デバッグ";

  // What the host tells an opening: whether the current window is open and the wait state now.
  struct Context {
    bool window_open = false;
    uint32_t wait_state = 0;
  };

  enum class Outcome {
    kRefused,    // not allowed now (or nothing to show): nothing changed
    kOpened,     // the backlog opened: the host sets the wait state to kWaitState and draws it
    kShown,      // another view is shown: draw again
    kUnchanged,  // already at the end paged toward
    kClosed,     // closed: restore `restore_wait`, recompose with the windows and the page text
  };
  struct Result {
    Outcome outcome = Outcome::kRefused;
    uint32_t restore_wait = 0;    // kClosed: the wait state saved at the opening
    bool redraw_choices = false;  // kClosed: a choice was waiting (saved wait state 32)
  };

  // `play_voice` plays a voice file name on the voice channel (may be empty).
  Backlog(platform::Dialogs& dialogs, WindowPictureLoader loader,
          std::function<void(std::string_view)> play_voice);

  // `wbl` sub-command `sub` with the values after it; `font_size` is the message font size S the
  // line count of sub-command 4 is worked out with. True for sub-command 0: the host then opens
  // the backlog as the wheel does (OnWheel(1, ...)).
  bool Wbl(int32_t sub, std::span<const WndArg> args, int32_t font_size);

  // Appends an entry (the voice name is cut to 31 bytes).
  void AddPage(std::string text, std::string_view voice);
  // Takes the newest entry away (a page put back by a load, replaced by the finished page).
  void DropLast();
  // Empties the list (clrbacklog). An open backlog stays open on an empty page.
  void Clear();
  size_t size() const { return entries_.size(); }
  const BacklogEntry& entry(size_t i) const { return entries_[i]; }
  // Pages in the list, the newest unfinished one included.
  size_t page_count() const;

  // The wheel: a positive delta (toward the player) opens the backlog or shows the view before;
  // a negative one the view after, past the newest closing it.
  Result OnWheel(int32_t delta, const Context& context);
  Result PageBack(const Context& context);
  Result PageForward();
  Result Oldest();
  Result Newest();
  Result Close();
  // Up and Page Up page back, Down and Page Down forward, Home and End go to the oldest and the
  // newest page. Other actions change nothing (kUnchanged).
  Result OnKey(uint32_t action, const Context& context);

  // The pointer moved (game coordinates): the entry under it, the last voiced entry of the view
  // whose rectangle holds the point strictly. True when it changed (draw again).
  bool Track(int32_t px, int32_t py);
  // The decide press: a button under the pointer is pressed (drawn in frame 2). True when one was.
  bool OnPress(int32_t px, int32_t py);
  // The decide release: the button under the pointer runs (0 back, 1 forward, 2 oldest, 3 newest,
  // 4 close), every button returns to state 0; else the voiced entry under the pointer is played.
  Result OnRelease(int32_t px, int32_t py, const Context& context);

  // The backlog over `clean` (the screen without the message windows) into `dst`: the text area
  // tinted, the frame picture, the entries of the view in their colours, the five buttons.
  void Draw(const CBuffer& clean, CBuffer& dst, const MessageLook& look, int32_t px, int32_t py);

  bool is_open() const { return open_; }
  // The shown view: its page and the entries [first, last] (when open and not empty).
  size_t page() const { return page_; }
  size_t view() const { return view_; }
  size_t first_entry() const { return first_; }
  size_t last_entry() const { return last_; }
  int32_t pointed_entry() const { return pointed_; }  // -1 for none
  MessageWindow& window() { return window_; }
  const MessageWindow& window() const { return window_; }
  const WindowButton& button(int32_t i) const { return buttons_[static_cast<size_t>(i)]; }
  int32_t extra_value() const { return extra_value_; }

 private:
  struct View {
    size_t first = 0, last = 0;
  };
  size_t PageBegin(size_t page) const;
  size_t PageEnd(size_t page) const;  // the last entry of the page
  std::vector<View> ViewsOf(size_t page) const;
  int32_t EntryLines(size_t i) const;
  void Show(size_t page, bool last_view);
  void ShowView(size_t page, size_t view);
  int32_t ButtonAt(int32_t px, int32_t py) const;
  void Message(const std::string& text);

  platform::Dialogs& dialogs_;
  WindowPictureLoader loader_;
  std::function<void(std::string_view)> play_voice_;
  MessageWindow window_;
  std::array<WindowButton, kButtons> buttons_{};
  int32_t extra_value_ = 0;

  std::vector<BacklogEntry> entries_;
  std::vector<size_t> marked_;  // entries whose text ends with a page mark, in order

  bool open_ = false;
  uint32_t saved_wait_ = 0;
  size_t page_ = 0, view_ = 0, views_ = 0;
  size_t first_ = 0, last_ = 0;
  int32_t pointed_ = -1;
};

// Whether a text ends with a page mark ("\f" or "\F").
bool EndsWithPageMark(std::string_view text);

}  // namespace nem
