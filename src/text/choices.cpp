/*
 * Builds the list of choices in the message window, keeps one of them highlighted and turns a
 * decide action into a result. Start lays out the records from the window cursor. Track (pointer)
 * and Key (up and down) then move the highlight, and Decide takes the highlighted choice and
 * empties the list. All of them share records_, count_ and highlighted_: count_ bounds what is hit
 * or drawn, and a highlight of -1 means none. The draw methods take their colours from
 * highlighted_, so a highlight change has to come before its repaint.
 */
#include "text/choices.h"

#include <algorithm>

#include "graphics/blit.h"
#include "platform/sjis.h"

namespace nem {

void ChoiceTable::Message(std::string_view text) const {
  dialogs_.MessageBox(Sjis(kDebugCaption), Sjis(text), platform::BoxButtons::kOk, platform::BoxIcon::kNone);
}

ChoiceStart ChoiceTable::Start(MessageWindow* window, std::span<const std::string> texts,
                               const MessageLook& look) {
  ChoiceStart out;
  if (!window) {
    Message(kNoWindow);
    return out;
  }
  if (texts.empty()) {
    Message("選択肢がありません。選択肢の行は「/選択肢/…//」の形で書いてください。");
    return out;
  }
  if (texts.size() > static_cast<size_t>(kCapacity)) {
    Message("選択肢が " + std::to_string(texts.size()) +
            " 個あります。選択肢は 15 個までです。16 個目からは表示しません。");
    // Narrowing the span keeps the fill loop below inside the fixed array of records.
    texts = texts.first(static_cast<size_t>(kCapacity));
  }
  // opened_window is set just when this call opened the window, so the caller can tell that case
  // from a window that was already open.
  if (window->state != MessageWindow::kOpen) {
    window->state = MessageWindow::kOpen;
    out.opened_window = true;
  }

  const int32_t line = look.LineHeight(*window);
  const int32_t cpl = window->chars_per_line;
  // All 15 records are reset and placed one line apart, used or not, so the height correction
  // further down can shift the later ones before their texts are filled in.
  for (int32_t i = 0; i < kCapacity; ++i) {
    ChoiceRecord& r = records_[static_cast<size_t>(i)];
    r = ChoiceRecord{};
    r.width = static_cast<int16_t>(look.Advance(*window) * cpl);
    r.height = static_cast<int16_t>(line);
    r.x = window->cursor_x;
    r.y = static_cast<int16_t>(window->cursor_y + i * line);
  }
  count_ = 0;
  for (const std::string& text : texts) {
    ChoiceRecord& r = records_[static_cast<size_t>(count_)];
    ++count_;
    // count_ has already been raised, so the number in the message counts from 1.
    if (text.empty()) Message("選択肢 " + std::to_string(count_) + " が空です。");
    // Whole characters up to 255 bytes.
    size_t n = 0;
    // Cuts between characters, never inside one: after 254 bytes a double-byte character would end
    // at 256, so the text stops at 254. The minimum of 1 keeps the loop advancing.
    while (n < text.size()) {
      const auto len = static_cast<size_t>(std::max(GlyphLength(std::string_view(text).substr(n)), 1));
      if (n + len > kTextBytes) break;
      n += len;
    }
    r.text = text.substr(0, n);
    // One more line for every full line that more text follows.
    if (cpl > 0 && n > 0) {
      // Two bytes are counted per cell, and n - 1 keeps an exactly full line from adding another.
      // With 20 characters per line, 40 bytes give 39 / 40 = 0 extra lines and 41 bytes give 1.
      // The condition above rules out a zero divisor and an underflow of n - 1.
      const int32_t extra = static_cast<int32_t>((n - 1) / (2 * static_cast<size_t>(cpl)));
      r.height = static_cast<int16_t>(r.height + extra * line);
      // count_ already points past the current record, so just the later ones move down. The
      // shifts add up over several long choices.
      for (int32_t k = count_; k < kCapacity; ++k) {
        ChoiceRecord& later = records_[static_cast<size_t>(k)];
        later.y = static_cast<int16_t>(later.y + extra * line);
      }
    }
  }
  highlighted_ = -1;
  out.shown = true;
  out.waiting = true;
  return out;
}

void ChoiceTable::Restore(std::span<const ChoiceRecord> records, int32_t highlighted) {
  count_ = static_cast<int32_t>(std::min(records.size(), static_cast<size_t>(kCapacity)));
  for (int32_t i = 0; i < count_; ++i) records_[static_cast<size_t>(i)] = records[static_cast<size_t>(i)];
  // A highlight outside the restored list becomes -1, so it can't select a record beyond count_.
  highlighted_ = highlighted >= 0 && highlighted < count_ ? highlighted : -1;
}

int32_t ChoiceTable::ChoiceAt(const MessageWindow& window, int32_t px, int32_t py) const {
  for (int32_t i = 0; i < count_; ++i) {
    // Right and bottom edges are exclusive, so a point on the border between two stacked choices
    // belongs to the lower one.
    const platform::Rect r = at(i).ScreenRect(window.x, window.y);
    if (px >= r.left && px < r.right && py >= r.top && py < r.bottom) return i;
  }
  return -1;
}

bool ChoiceTable::Track(const MessageWindow& window, int32_t px, int32_t py, int32_t& old_index) {
  old_index = highlighted_;
  const int32_t hit = ChoiceAt(window, px, py);
  if (hit == highlighted_) return false;
  highlighted_ = hit;
  return true;
}

platform::Point ChoiceTable::PointerTarget(const MessageWindow& window, int32_t i) const {
  const platform::Rect r = at(i).ScreenRect(window.x, window.y);
  // The point lies inside the rectangle when it is more than 4 wide and at least 4 high, so a
  // later Track at that point keeps the choice highlighted.
  return {r.left + 4, r.bottom - 4};
}

void ChoiceTable::MovePointerToFirst(const MessageWindow& window) const {
  if (count_ <= 0 || !move_pointer_) return;
  const platform::Point p = PointerTarget(window, 0);
  move_pointer_(p.x, p.y);
}

bool ChoiceTable::Key(const MessageWindow* window, bool up, int32_t& old_index) {
  // Set before the early returns, so the caller gets the current highlight even when nothing
  // changes.
  old_index = highlighted_;
  if (!window) {
    Message(kNoActiveWindow);
    return false;
  }
  if (count_ <= 0) return false;
  int32_t next = highlighted_;
  if (highlighted_ < 0) {
    next = 0;
  } else if (up && highlighted_ > 0) {
    next = highlighted_ - 1;
  } else if (!up && highlighted_ < count_ - 1) {
    next = highlighted_ + 1;
  }
  // At either end of the list next stays as it was, and the pointer is not moved again.
  if (next == highlighted_) return false;
  highlighted_ = next;
  if (move_pointer_) {
    const platform::Point p = PointerTarget(*window, next);
    move_pointer_(p.x, p.y);
  }
  return true;
}

ChoiceDecision ChoiceTable::Decide(MessageWindow* window, int32_t px, int32_t py, int32_t play_mode) {
  ChoiceDecision out;
  if (!window) {
    Message(kNoActiveWindow);
    out.kind = ChoiceDecision::kNoWindow;
    return out;
  }
  // Window buttons come first: a button that overlaps a choice takes the action and leaves the
  // list waiting.
  if (const int32_t b = MessageWindows::HitButton(*window, px, py); b >= 0) {
    out.kind = ChoiceDecision::kButton;
    out.button = b;
    return out;
  }
  if (highlighted_ < 0 || highlighted_ >= count_) return out;
  const platform::Rect r = at(highlighted_).ScreenRect(window->x, window->y);
  // The pointer must be on the highlighted choice itself. If Key has highlighted choice 2 while
  // the pointer still rests on choice 0, the action is ignored.
  if (px < r.left || px >= r.right || py < r.top || py >= r.bottom) return out;

  out.kind = ChoiceDecision::kDecided;
  out.index = highlighted_;
  out.backlog_page = at(highlighted_).text;
  // Appends two characters, a backslash and the letter f, not a form-feed byte.
  if (play_mode == 2) out.backlog_page += "\\f";
  // A count of 0 is what ends the list; the record contents stay in the array.
  count_ = 0;
  highlighted_ = 0;
  window->HomeCursor();
  return out;
}

void ChoiceTable::DrawChoice(CBuffer& dst, const MessageWindow& window, const MessageLook& look,
                             int32_t i) const {
  const ChoiceRecord& r = at(i);
  DrawFlowText(&dst, look, window, window.x + r.x, window.y + r.y, r.text,
               i == highlighted_ ? look.colour : kOtherColour);
}

void ChoiceTable::DrawAll(CBuffer& dst, const MessageWindow& window, const MessageLook& look) const {
  for (int32_t i = 0; i < count_; ++i) DrawChoice(dst, window, look, i);
}

std::array<platform::Rect, 2> ChoiceTable::DrawHighlight(const CBuffer& clean, CBuffer& dst,
                                                         const MessageWindow& window, const MessageLook& look,
                                                         int32_t old_index, int32_t new_index) const {
  std::array<platform::Rect, 2> out{};
  // Slot 0 of the result is the new choice and slot 1 the old one. An index outside the list
  // leaves its slot at the default rectangle.
  const int32_t order[2] = {new_index, old_index};
  const CBuffer frame = PictureView(window.frame);
  for (int k = 0; k < 2; ++k) {
    const int32_t i = order[k];
    if (i < 0 || i >= count_) continue;
    const platform::Rect r = at(i).ScreenRect(window.x, window.y);
    BlitCopy(clean, dst, r.left, r.top, r.Width(), r.Height(), r.left, r.top);
    if (!frame.empty()) {
      // The frame picture has its own origin in the window, so subtracting it turns the screen
      // rectangle into the matching part of the picture.
      const int32_t fx = window.x + window.frame.x, fy = window.y + window.frame.y;
      if (window.frame.kind == 24) {
        BlitOpacity(frame, dst, r.left, r.top, r.Width(), r.Height(), r.left - fx, r.top - fy, 255);
      } else {
        BlitAlphaOpacity(frame, dst, r.left, r.top, r.Width(), r.Height(), r.left - fx, r.top - fy, 255);
      }
    }
    out[static_cast<size_t>(k)] = r;
  }
  // Text is drawn after both rectangles are restored, so the second restore can't erase text that
  // reaches into it. DrawChoice picks the colour by highlighted_, not by new_index, so the two
  // must already agree.
  if (old_index >= 0 && old_index < count_) DrawChoice(dst, window, look, old_index);
  if (new_index >= 0 && new_index < count_) DrawChoice(dst, window, look, new_index);
  return out;
}

}  // namespace nem
