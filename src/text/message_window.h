// Message windows: the table the `wnd` command creates, one window's record with its pictures
// and buttons, the window states, opening and closing fades, the player's hide/show toggle, the
// composition of a window onto a screen, the animated prompts and the button hit test.
//
// The table knows nothing of the engine: pictures come through a loader it is given, messages go
// to the platform's dialogs, and the caller passes the screens, the pointer and the settings a
// drawing needs.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/buffer.h"
#include "graphics/image_record.h"
#include "platform/platform.h"

namespace nem {

struct WindowButton {
  ImageRecord picture;   // three frames stacked: 0 normal, 1 pointer over it, 2 pressed or lit
  int16_t x = 0, y = 0;  // relative to the window
  std::string command;   // Shift-JIS
  uint8_t state = 0;     // 0 normal, 2 pressed, 3 ignores the pointer
  ImageRecord label;     // optional; its x, y relative to the window
};

struct MessageWindow {
  static constexpr uint8_t kHidden = 0;  // open, hidden by the player
  static constexpr uint8_t kOpen = 1;
  static constexpr uint8_t kClosed = 2;

  uint8_t flags[4] = {};
  int16_t x = 0, y = 0;
  int16_t width = 0, height = 0;
  int8_t tint_percent = 0;
  uint8_t state = kClosed;
  int16_t cursor_x = 0, cursor_y = 0;
  uint8_t column = 0, line = 0;
  int8_t char_spacing = 0, line_spacing = 0;
  int8_t chars_per_line = 0, lines_per_window = 0;
  int16_t left_margin = 0, top_margin = 0;
  uint8_t tint[3] = {};  // red, green, blue
  int16_t area[4] = {};  // x, y (relative to the window), width, height
  int8_t opacity_copy = 0;
  ImageRecord frame;
  ImageRecord page_prompt;                 // frames stacked; frame count - 1 in its `frame` field
  int32_t page_prompt_follows_cursor = 0;  // -1: at the text cursor, 0: at its own x, y
  ImageRecord pause_prompt;
  std::vector<WindowButton> buttons;

  // The cursor at the margins, column and line 0.
  void HomeCursor() {
    cursor_x = left_margin;
    cursor_y = top_margin;
    column = line = 0;
  }
};

// One argument of `wnd` after the sub-command: a number or a picture name / command text.
struct WndArg {
  WndArg() = default;
  WndArg(int32_t n) : number(n) {}               // NOLINT(google-explicit-constructor): lists read as written
  WndArg(std::string t) : text(std::move(t)) {}  // NOLINT(google-explicit-constructor)
  WndArg(const char* t) : text(t) {}             // NOLINT(google-explicit-constructor)
  int32_t number = 0;
  std::string text;
};

// The picture loader: loads `name` into the record and tells whether it did (it shows its own
// messages on failure).
using WindowPictureLoader = std::function<bool(ImageRecord& record, std::string_view name)>;

// Drawing a window onto a screen needs these from the game.
struct WindowLook {
  int32_t opacity_percent = 100;         // the window opacity setting
  bool game_active = true;               // the game window is the active window
  int32_t pointer_x = 0, pointer_y = 0;  // game coordinates
  bool auto_mode = false;
  int32_t play_mode = 0;                       // 2 draws no name plate
  const CBuffer* name_plate = nullptr;         // the name window picture (namewnd1.abm), may be null
  int32_t name_width = 304, name_height = 96;  // the name area: the name cell's size or the plate's
  const CBuffer* clean = nullptr;              // the screen without windows the plate's area is restored from
};

// A fade of the current window (open: from without toward with the window; close: the reverse).
struct WindowFade {
  bool opening = true;
  uint32_t start_ms = 0;
  uint32_t duration_ms = 100;
  // Factor 0 ... 256 for `now`: (elapsed x 256) / duration. The fade is over when the factor
  // exceeds 255, or at once in skip mode, with the no-effects setting or while Ctrl is held.
  int32_t Factor(uint32_t now_ms) const;
  bool Finished(uint32_t now_ms, bool skipping, bool no_effects, bool ctrl_held) const {
    return skipping || no_effects || ctrl_held || Factor(now_ms) > 255;
  }
  // The front screen for `now`: the picture without the window blended with the picture with it
  // by factor / 256 (the roles swapped for a close).
  void Compose(const CBuffer& without, const CBuffer& with, CBuffer& front, uint32_t now_ms) const;
};

class MessageWindows {
 public:
  static constexpr std::string_view kNoCurrent = "カレントウィンドウが指定されていません。";
  static constexpr std::string_view kDebugCaption = "デバッグ";
  static constexpr int32_t kPromptFrameMs = 66;

  MessageWindows(platform::Dialogs& dialogs, WindowPictureLoader loader)
      : dialogs_(dialogs), loader_(std::move(loader)) {}

  // `wnd` index, sub-command, the rest. `opacity_percent` is the window opacity setting that
  // sub-command 5 copies.
  void Wnd(int32_t index, int32_t sub, std::span<const WndArg> args, int32_t opacity_percent);
  // A new table of `count` closed windows (one, with a message, for a count of 0 or less);
  // window 0 becomes current.
  void Create(int32_t count);

  size_t size() const { return windows_.size(); }
  MessageWindow& at(size_t i) { return windows_[i]; }
  const MessageWindow& at(size_t i) const { return windows_[i]; }
  int32_t current_index() const { return current_; }
  MessageWindow* current() { return current_ >= 0 ? &windows_[static_cast<size_t>(current_)] : nullptr; }
  // A saved table put back as it was, with its current window (-1 for none, or out of range).
  void Restore(std::vector<MessageWindow> windows, int32_t current) {
    windows_ = std::move(windows);
    current_ = current >= 0 && static_cast<size_t>(current) < windows_.size() ? current : -1;
  }
  // Another window becomes current and takes over the old one's state byte. Out of range: a
  // message, nothing changes.
  void Select(int32_t index);

  // Opening (only a closed current window): state open and the fade to run; false when nothing
  // opens. 0 ms means 100.
  bool Open(uint32_t now_ms, uint32_t duration_ms, WindowFade& fade);
  // Closing (only an open current window): state closed; with a time, the fade to run (false
  // when closing without one or when nothing closes — `closed` tells which).
  bool Close(uint32_t now_ms, uint32_t duration_ms, WindowFade& fade, bool& closed);

  // The cancel action at a prompt: open windows become hidden; when none was open but some are
  // hidden, they show again. True when some state changed.
  bool ToggleHidden();
  // The decide action when no window is open and some are hidden: they show again and the
  // decide is used up (true). Otherwise false and nothing changes.
  bool ShowOnDecide();
  bool AnyOpen() const;
  bool AnyHidden() const;
  // Every window: cursor at its margins, column and line 0, closed (restart of the game).
  void ResetAll();

  // The first button of `window` under the pointer, skipping buttons in state 3; -1 for none.
  static int32_t HitButton(const MessageWindow& window, int32_t px, int32_t py);
  // The frame of a prompt with `frames` frames `elapsed` ms after its animation start (the start
  // moves to now once a whole round has passed: `restart` tells the caller): frames run from the
  // last to the first, one every 66 ms.
  static int32_t PromptFrame(uint32_t elapsed_ms, int32_t frames, bool& restart);

  // Where a prompt goes at the cursor (relative to the window): the cursor itself while the line
  // has room, else the start of the next line (left margin, cursor y + line spacing + size).
  static platform::Point PromptPosition(const MessageWindow& window, int32_t font_size);
  // One step of a prompt's animation: its rectangle (the window's position plus the prompt's,
  // one frame high) restored from `clean`, the frame picture under it blended again at the
  // opacity (for the pause prompt only when the prompt lies wholly on the frame picture), then
  // frame `frame` of the prompt. Returns the rectangle to present.
  static platform::Rect DrawPrompt(const CBuffer& clean, const MessageWindow& window, bool page_prompt,
                                   int32_t frame, int32_t opacity_percent, CBuffer& dst);

  // Recomposes one window: its name area and whole rectangle copied from `source`, the frame
  // picture blended at the opacity, the buttons in their frames with their labels, and the name
  // plate (unless play mode 2).
  static void DrawWindow(const CBuffer& source, const MessageWindow& window, CBuffer& dst,
                         const WindowLook& look);

 private:
  // The windows a sub-command applies to: every one for -1 when `all_allowed`, else the one.
  std::vector<MessageWindow*> Targets(int32_t index, bool all_allowed);
  void Message(std::string_view text);

  platform::Dialogs& dialogs_;
  WindowPictureLoader loader_;
  std::vector<MessageWindow> windows_;
  int32_t current_ = -1;
};

}  // namespace nem
