// Choices: the list a choice line puts into the current message window, the highlight that
// follows the pointer or the up and down keys, and the decision.
//
// The table knows nothing of the engine. The host hands in the window, the pointer, the message
// font settings and the screens, moves the pointer through a callback, and does what a decision
// asks for with the result it gets back: store the index in the result variable, add the page to
// the backlog, clear the window text, cut the voice.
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

struct ChoiceRecord {
  int16_t x = 0, y = 0;           // relative to the window
  int16_t width = 0, height = 0;  // the hit rectangle
  int32_t reserved[2] = {};
  std::string text;  // Shift-JIS, at most 255 bytes

  // The rectangle on the screen of a window at (wx, wy).
  platform::Rect ScreenRect(int32_t wx, int32_t wy) const {
    return {wx + x, wy + y, wx + x + width, wy + y + height};
  }
};

// What starting a list did.
struct ChoiceStart {
  bool shown = false;          // a list is in the window (draw it and present the window)
  bool waiting = false;        // the script waits for the decision (wait state 32)
  bool opened_window = false;  // the current window was closed and is open now (compose it)
};

// What a decide action did.
struct ChoiceDecision {
  enum Kind {
    kNoWindow,  // no current window (the message was shown)
    kButton,    // a window button lies under the pointer: it takes the action (window commands)
    kIgnored,   // nothing highlighted, or the pointer outside the highlighted choice: keep waiting
    kDecided,   // a choice was taken
  };
  Kind kind = kIgnored;
  int32_t button = -1;  // kButton: its index in the window's list
  // kDecided: the index for the result variable, and the text to add to the backlog as one page.
  // The host then sets the wait state to 0, stores the index, adds the page, queues the clearing
  // of the window text, empties the name buffer and, unless the text mode is 0, cuts the voice
  // and makes the text mode 1 (4 stays 4). The window's cursor is already at its margins.
  int32_t index = -1;
  std::string backlog_page;
};

class ChoiceTable {
 public:
  static constexpr int32_t kCapacity = 15;
  static constexpr size_t kTextBytes = 255;
  static constexpr uint32_t kOtherColour = 0xC0C0C0;
  static constexpr std::string_view kNoWindow =
      "名前ラベルを表示するカレントウィンドウが設定されていません。";
  static constexpr std::string_view kNoActiveWindow =
      "PND_SLCT がアクティブなウィンドウのない状態で発行されました。";
  static constexpr std::string_view kDebugCaption = "デバッグ";

  // `move_pointer` glides the pointer to a point in game coordinates (may be empty).
  ChoiceTable(platform::Dialogs& dialogs, std::function<void(int32_t x, int32_t y)> move_pointer)
      : dialogs_(dialogs), move_pointer_(std::move(move_pointer)) {}

  // Starts a list from the texts of a choice line (Shift-JIS, in order) in `window` (the current
  // window, null when none): the 15 records laid out from the window's cursor, one line each
  // (width (character spacing + W) x characters per line, height line spacing + S); a text that
  // goes past a multiple of 2 x characters per line bytes makes its choice a line taller and
  // moves every later choice down a line. Nothing is highlighted.
  // More than 15 texts: a message, and the first 15 are offered. No texts: a message, nothing
  // is shown and the script goes on. An empty text: a message, and it stays an (empty) choice so
  // that the indexes of the others are kept.
  ChoiceStart Start(MessageWindow* window, std::span<const std::string> texts, const MessageLook& look);

  int32_t count() const { return count_; }
  int32_t highlighted() const { return highlighted_; }
  const ChoiceRecord& at(int32_t i) const { return records_[static_cast<size_t>(i)]; }
  std::span<const ChoiceRecord> records() const { return {records_.data(), static_cast<size_t>(count_)}; }
  // Restores a table (from a saved game): records beyond 15 are dropped.
  void Restore(std::span<const ChoiceRecord> records, int32_t highlighted);
  void Clear() { count_ = 0, highlighted_ = -1; }

  // The first choice i < count whose rectangle holds the point (game coordinates), -1 for none.
  int32_t ChoiceAt(const MessageWindow& window, int32_t px, int32_t py) const;
  // Pointer tracking, every frame while a choice waits in an open window: the choice under the
  // pointer becomes highlighted, none when the pointer is over no choice. True when the
  // highlight changed (`old_index` tells the one to repaint).
  bool Track(const MessageWindow& window, int32_t px, int32_t py, int32_t& old_index);
  // The up (or down) action while a choice waits: with nothing highlighted choice 0, else the one
  // before (after) when there is one; no wrap-around. When the highlight changed, the pointer is
  // moved to (left + 4, bottom - 4) of the new choice. No window: the message. True when changed.
  bool Key(const MessageWindow* window, bool up, int32_t& old_index);
  // Where the pointer goes for choice i: (left + 4, bottom - 4) of its rectangle.
  platform::Point PointerTarget(const MessageWindow& window, int32_t i) const;
  // Moves the pointer onto the first choice (after a system screen, or when a list starts).
  void MovePointerToFirst(const MessageWindow& window) const;

  // The player's decide action while a choice waits (auto mode never calls this). In play mode 2
  // the page gets "\f" appended.
  ChoiceDecision Decide(MessageWindow* window, int32_t px, int32_t py, int32_t play_mode);

  // Every choice of the list into `dst` with the window's layout: the highlighted one in the text
  // colour, the others in grey 0xC0C0C0.
  void DrawAll(CBuffer& dst, const MessageWindow& window, const MessageLook& look) const;
  // A change of the highlight: both rectangles restored from `clean` with the window's frame
  // picture part blended over at full opacity, the old one redrawn grey, the new one in the text
  // colour. Returns the two rectangles to present (empty ones for -1).
  std::array<platform::Rect, 2> DrawHighlight(const CBuffer& clean, CBuffer& dst, const MessageWindow& window,
                                              const MessageLook& look, int32_t old_index,
                                              int32_t new_index) const;

 private:
  void Message(std::string_view text) const;
  void DrawChoice(CBuffer& dst, const MessageWindow& window, const MessageLook& look, int32_t i) const;

  platform::Dialogs& dialogs_;
  std::function<void(int32_t, int32_t)> move_pointer_;
  std::array<ChoiceRecord, kCapacity> records_{};
  int32_t count_ = 0;
  int32_t highlighted_ = -1;
};

}  // namespace nem
