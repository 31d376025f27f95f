/*
 * Keeps the list of read entries, splits it into pages and views, and draws the current view with
 * its buttons. AddPage and DropLast keep the index of page marks in step with the entries, and the
 * page limits are worked out from that index. Wheel, keys and buttons all end in the same paging
 * methods, which choose a view through ShowView. Draw then records where each entry landed, and
 * Track uses those rectangles to find the voiced entry under the pointer, so pointing works only
 * after a view has been drawn.
 */
#include "text/backlog.h"

#include <algorithm>

#include "graphics/blit.h"
#include "platform/sjis.h"

namespace nem {

bool EndsWithPageMark(std::string_view text) {
  return text.size() >= 2 && text[text.size() - 2] == '\\' && (text.back() == 'f' || text.back() == 'F');
}

Backlog::Backlog(platform::Dialogs& dialogs, WindowPictureLoader loader,
                 std::function<void(std::string_view)> play_voice)
    : dialogs_(dialogs), loader_(std::move(loader)), play_voice_(std::move(play_voice)) {
  // The whole screen, with a layout for a 24-pixel font until `wbl` sets one.
  window_.width = 1280;
  // The 18 lines set below follow from this height: (720 - 2 x 60) / (24 + 8) = 18.75, rounded
  // down.
  window_.height = 720;
  window_.left_margin = 80;
  window_.top_margin = 60;
  window_.line_spacing = 8;
  window_.chars_per_line = 40;
  window_.lines_per_window = 18;
  window_.state = MessageWindow::kOpen;
  window_.HomeCursor();
}

void Backlog::Message(const std::string& text) {
  dialogs_.MessageBox(Sjis(kCaption), Sjis(text), platform::BoxButtons::kOk, platform::BoxIcon::kNone);
}

bool Backlog::Wbl(int32_t sub, std::span<const WndArg> args, int32_t font_size) {
  // Arguments left out read as 0 or as an empty text, so a short command still sets every field of
  // its sub-command.
  auto n = [&](size_t i) { return i < args.size() ? args[i].number : 0; };
  auto s = [&](size_t i) -> std::string_view {
    return i < args.size() ? std::string_view(args[i].text) : "";
  };
  auto i16 = [](int32_t v) { return static_cast<int16_t>(v); };
  MessageWindow& w = window_;
  switch (sub) {
    case 0:
      return true;
    case 1:
      w.width = i16(n(0)), w.height = i16(n(1));
      break;
    case 2:
      w.x = i16(n(0)), w.y = i16(n(1));
      break;
    case 4: {
      w.left_margin = i16(n(0));
      w.top_margin = i16(n(1));
      w.line_spacing = static_cast<int8_t>(n(2));
      w.char_spacing = static_cast<int8_t>(n(3));
      w.chars_per_line = static_cast<int8_t>(n(5));
      // Line height is spacing plus font size. A sum of zero or less gives no lines instead of a
      // division by zero, and the clamp to 127 keeps the count within the int8_t field. The count
      // is not worked out again when sub-command 1 or 6 changes the height later.
      const int32_t line = w.line_spacing + font_size;
      const int32_t lines = line > 0 ? (w.height - 2 * w.top_margin) / line : 0;
      w.lines_per_window = static_cast<int8_t>(std::clamp(lines, 0, 127));
      w.HomeCursor();
      break;
    }
    case 5: {
      // Draw reads these four as x and y offsets from the window, then width and height.
      for (size_t k = 0; k < 4; ++k) w.area[k] = i16(n(k));
      const auto colour = static_cast<uint32_t>(n(4));  // 0xRRGGBB
      w.tint[0] = static_cast<uint8_t>(colour >> 16);
      w.tint[1] = static_cast<uint8_t>(colour >> 8);
      w.tint[2] = static_cast<uint8_t>(colour);
      w.tint_percent = static_cast<int8_t>(std::clamp(n(5), -128, 127));
      break;
    }
    case 6:
      if (s(0).empty()) {
        w.frame = ImageRecord{};
      } else if (loader_ && loader_(w.frame, s(0))) {
        w.frame.x = i16(n(1));
        w.frame.y = i16(n(2));
        // The window grows to hold the frame but never shrinks here. When loading fails, position
        // and size stay as they were.
        w.width = std::max(w.width, w.frame.width);
        w.height = std::max(w.height, w.frame.height);
      }
      break;
    case 9: {
      const int32_t index = n(1);
      if (index < 0 || index >= kButtons) {
        Message("バックログのボタン番号 " + std::to_string(index) +
                " は使えません。ボタン番号は 0 ～ 4 です。");
        break;
      }
      WindowButton& b = buttons_[static_cast<size_t>(index)];
      if (s(0).empty()) {
        b = WindowButton{};
      } else if (loader_ && loader_(b.picture, s(0))) {
        b.picture.frame = 0;
        b.x = i16(n(2));
        b.y = i16(n(3));
        b.state = 0;
      }
      break;
    }
    case 10:
      extra_value_ = n(0);
      break;
    default:
      Message("wbl のサブコマンド " + std::to_string(sub) + " はありません。");
      break;
  }
  return false;
}

void Backlog::AddPage(std::string text, std::string_view voice) {
  BacklogEntry e;
  e.text = std::move(text);
  e.voice = std::string(voice.substr(0, std::min(voice.size(), kVoiceBytes)));
  entries_.push_back(std::move(e));
  // The text was moved into the entry, so the mark is looked for there, and the index is taken
  // after the push.
  if (EndsWithPageMark(entries_.back().text)) marked_.push_back(entries_.size() - 1);
}

void Backlog::DropLast() {
  if (entries_.empty()) return;
  // Only a marked entry has an index to remove, and the comparison needs the size from before the
  // pop.
  if (!marked_.empty() && marked_.back() == entries_.size() - 1) marked_.pop_back();
  entries_.pop_back();
  pointed_ = -1;
}

void Backlog::Clear() {
  entries_.clear();
  marked_.clear();
  page_ = view_ = views_ = first_ = last_ = 0;
  pointed_ = -1;
}

size_t Backlog::page_count() const {
  if (entries_.empty()) return 0;
  // Entries after the last mark form one more page. With 5 entries and marks at 1 and 3, the pages
  // are 0-1, 2-3 and 4, so the count is 3.
  const bool open_page = marked_.empty() || marked_.back() != entries_.size() - 1;
  return marked_.size() + (open_page ? 1 : 0);
}

size_t Backlog::PageBegin(size_t page) const {
  return page == 0 ? 0 : marked_[page - 1] + 1;
}

size_t Backlog::PageEnd(size_t page) const {
  // A page past the last mark is the unfinished one and runs to the newest entry. The list must
  // not be empty, or the subtraction wraps.
  return page < marked_.size() ? marked_[page] : entries_.size() - 1;
}

int32_t Backlog::EntryLines(size_t i) const {
  // Runs the drawing routine without a destination, using the same window layout as Draw, just to
  // get the number of lines.
  return DrawFlowText(nullptr, MessageLook{}, window_, 0, 0, entries_[i].text, 0);
}

std::vector<Backlog::View> Backlog::ViewsOf(size_t page) const {
  std::vector<View> views;
  const int32_t room = std::max<int32_t>(window_.lines_per_window, 1);
  const size_t end = PageEnd(page);
  View view{PageBegin(page), PageBegin(page)};
  int32_t used = 0;
  bool holds = false;
  for (size_t i = view.first; i <= end; ++i) {
    const int32_t lines = EntryLines(i);
    // Starts a new view when the next entry would not fit: with room for 18 lines, entries of 10,
    // 6 and 5 lines give 16 in the first view and 5 in the second. `holds` keeps an oversized
    // first entry from leaving an empty view before it.
    if (holds && used + lines > room) {
      views.push_back(view);
      view = {i, i};
      used = 0;
    }
    view.last = i;
    used += lines;
    holds = true;
  }
  // The last view is added unconditionally, so the result is never empty and ShowView can subtract
  // 1 from its size.
  views.push_back(view);
  return views;
}

void Backlog::ShowView(size_t page, size_t view) {
  const std::vector<View> views = ViewsOf(page);
  page_ = page;
  views_ = views.size();
  view_ = std::min(view, views_ - 1);
  first_ = views[view_].first;
  last_ = views[view_].last;
  // Old rectangles come from an earlier drawing or layout; emptying them keeps Track from matching
  // the pointer against them before the next Draw.
  for (size_t i = first_; i <= last_; ++i) entries_[i].rect = {};
  pointed_ = -1;
}

void Backlog::Show(size_t page, bool last_view) {
  // SIZE_MAX stands for the last view, as ShowView limits it to the number of views it has just
  // laid out.
  ShowView(page, last_view ? SIZE_MAX : 0);
}

Backlog::Result Backlog::OnWheel(int32_t delta, const Context& context) {
  if (delta > 0) return PageBack(context);
  if (delta < 0) return PageForward();
  return {open_ ? Outcome::kUnchanged : Outcome::kRefused};
}

Backlog::Result Backlog::PageBack(const Context& context) {
  if (!open_) {
    const uint32_t wait = context.wait_state;
    // Opens only from a pause prompt, a page prompt or a choice, compared as exact values, so any
    // extra bit in the wait state refuses the opening.
    if (!context.window_open || !(wait == 8 || wait == 16 || wait == 32) || entries_.empty()) return {};
    open_ = true;
    saved_wait_ = wait;
    for (WindowButton& b : buttons_) b.state = 0;
    Show(page_count() - 1, true);
    return {Outcome::kOpened};
  }
  if (entries_.empty()) return {Outcome::kUnchanged};
  if (view_ > 0) {
    ShowView(page_, view_ - 1);
  } else if (page_ > 0) {
    // Going back enters the earlier page at its last view, so the text is passed in strict reverse
    // order; PageForward enters the next page at its first.
    Show(page_ - 1, true);
  } else {
    return {Outcome::kUnchanged};
  }
  return {Outcome::kShown};
}

Backlog::Result Backlog::PageForward() {
  if (!open_) return {};
  if (!entries_.empty() && view_ + 1 < views_) {
    ShowView(page_, view_ + 1);
  } else if (!entries_.empty() && page_ + 1 < page_count()) {
    Show(page_ + 1, false);
  } else {
    // Also reached when the list was emptied while open, so paging forward still closes the
    // backlog.
    return Close();
  }
  return {Outcome::kShown};
}

Backlog::Result Backlog::Oldest() {
  if (!open_) return {};
  if (entries_.empty() || (page_ == 0 && view_ == 0)) return {Outcome::kUnchanged};
  Show(0, false);
  return {Outcome::kShown};
}

Backlog::Result Backlog::Newest() {
  if (!open_) return {};
  if (entries_.empty() || (page_ + 1 == page_count() && view_ + 1 == views_)) return {Outcome::kUnchanged};
  Show(page_count() - 1, true);
  return {Outcome::kShown};
}

Backlog::Result Backlog::Close() {
  if (!open_) return {};
  open_ = false;
  pointed_ = -1;
  for (WindowButton& b : buttons_) b.state = 0;
  return {Outcome::kClosed, saved_wait_, saved_wait_ == 32};
}

Backlog::Result Backlog::OnKey(uint32_t action, const Context& context) {
  if (!open_) return {};
  switch (action) {
    case kUp:
    case kPageUp:
      return PageBack(context);
    case kDown:
    case kPageDown:
      return PageForward();
    case kHome:
      return Oldest();
    case kEnd:
      return Newest();
    default:
      return {Outcome::kUnchanged};
  }
}

bool Backlog::Track(int32_t px, int32_t py) {
  int32_t found = -1;
  if (open_ && !entries_.empty()) {
    // Walks backwards so that the last matching entry wins. The decrement sits in the condition
    // because an unsigned index could not go below a first entry of 0.
    for (size_t i = last_ + 1; i-- > first_;) {
      const BacklogEntry& e = entries_[i];
      const platform::Rect& r = e.rect;
      if (!e.voice.empty() && r.left < px && px < r.right && r.top < py && py < r.bottom) {
        found = static_cast<int32_t>(i);
        break;
      }
    }
  }
  if (found == pointed_) return false;
  pointed_ = found;
  return true;
}

int32_t Backlog::ButtonAt(int32_t px, int32_t py) const {
  for (int32_t i = 0; i < kButtons; ++i) {
    const WindowButton& b = buttons_[static_cast<size_t>(i)];
    if (!b.picture.HasPicture()) continue;
    const int32_t left = window_.x + b.x, top = window_.y + b.y;
    // The picture holds three frames, so the button is one third of its height: 96 pixels give 32
    // rows, with the last row still inside.
    if (px >= left && px <= left + b.picture.width - 1 && py >= top && py <= top + b.picture.height / 3 - 1)
      return i;
  }
  return -1;
}

bool Backlog::OnPress(int32_t px, int32_t py) {
  if (!open_) return false;
  const int32_t b = ButtonAt(px, py);
  if (b < 0) return false;
  buttons_[static_cast<size_t>(b)].state = 2;
  return true;
}

Backlog::Result Backlog::OnRelease(int32_t px, int32_t py, const Context& context) {
  if (!open_) return {};
  // The button is looked up where the pointer is released, whichever one was pressed.
  const int32_t b = ButtonAt(px, py);
  for (WindowButton& button : buttons_) button.state = 0;
  switch (b) {
    case 0:
      return PageBack(context);
    case 1:
      return PageForward();
    case 2:
      return Oldest();
    case 3:
      return Newest();
    case 4:
      return Close();
    default:
      break;
  }
  Track(px, py);
  // Track accepts only entries with a voice, so the name passed here is not empty.
  if (pointed_ >= 0 && play_voice_) play_voice_(entries_[static_cast<size_t>(pointed_)].voice);
  return {Outcome::kUnchanged};
}

void Backlog::Draw(const CBuffer& clean, CBuffer& dst, const MessageLook& look, int32_t px, int32_t py) {
  const MessageWindow& w = window_;
  // Starting from the clean screen each time keeps the darkening below from adding up over
  // repeated draws.
  BlitCopy(clean, dst, 0, 0, dst.width(), dst.height(), 0, 0);

  // The text area darkened toward the tint colour: each channel lowered by
  // (255 - tint channel) x tint percent / 100.
  const int32_t x0 = std::max(0, w.x + w.area[0]), y0 = std::max(0, w.y + w.area[1]);
  const int32_t x1 = std::min(dst.width(), w.x + w.area[0] + w.area[2]);
  const int32_t y1 = std::min(dst.height(), w.y + w.area[1] + w.area[3]);
  if (x0 < x1 && y0 < y1 && w.tint_percent != 0) {
    uint8_t table[3][256];  // blue, green, red
    for (int c = 0; c < 3; ++c) {
      // The tint is stored red first and the pixels blue first, hence 2 - c. A tint channel of 55
      // at 50 percent lowers by 100, so 180 becomes 80 and 60 becomes 0.
      const int32_t lower = (255 - w.tint[2 - c]) * w.tint_percent / 100;
      for (int32_t v = 0; v < 256; ++v) table[c][v] = static_cast<uint8_t>(std::clamp(v - lower, 0, 255));
    }
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* p = dst.Row(y) + static_cast<ptrdiff_t>(x0) * 4;
      for (int32_t x = x0; x < x1; ++x, p += 4) {
        p[0] = table[0][p[0]];
        p[1] = table[1][p[1]];
        p[2] = table[2][p[2]];
      }
    }
  }
  if (w.frame.HasPicture()) BlendPictureFrame(w.frame, dst, w.x + w.frame.x, w.y + w.frame.y, 0, 1, 255);

  if (open_ && !entries_.empty()) {
    const int32_t line = look.LineHeight(w);
    const int32_t room = std::max<int32_t>(w.lines_per_window, 1);
    const int32_t x = w.x + w.left_margin;
    int32_t used = 0;
    // Picks the pointed entry from the rectangles of the previous drawing, before the loop chooses
    // colours by it and overwrites them.
    Track(px, py);
    for (size_t i = first_; i <= last_; ++i) {
      BacklogEntry& e = entries_[i];
      const uint32_t colour = static_cast<int32_t>(i) == pointed_ ? kPointedColour
                              : e.voice.empty()                   ? kPlainColour
                                                                  : kVoicedColour;
      const int32_t y = w.y + w.top_margin + used * line;
      MessageLook entry_look = look;
      entry_look.edge_colour = 0;
      // An entry taller than the window is cut to the lines left, so its rectangle covers only
      // what the window shows.
      const int32_t lines =
          std::min(DrawFlowText(&dst, entry_look, w, x, y, e.text, colour, room - used), room - used);
      e.rect = {x, y, x + look.Advance(w) * w.chars_per_line, y + lines * line};
      used += lines;
    }
    // The rectangles are known now: the entry under the pointer may differ from the one drawn.
    if (Track(px, py)) {
      // The second pass lays the entries out in the same places, so its Track finds no change and
      // the recursion stops there. It also draws the buttons, hence the return.
      Draw(clean, dst, look, px, py);
      return;
    }
  }

  const int32_t hover = ButtonAt(px, py);
  for (int32_t i = 0; i < kButtons; ++i) {
    const WindowButton& b = buttons_[static_cast<size_t>(i)];
    if (!b.picture.HasPicture()) continue;
    // Pressed wins over hovered, so a held button keeps frame 2 under the pointer.
    const int32_t frame = b.state == 2 ? 2 : i == hover ? 1 : 0;
    BlendPictureFrame(b.picture, dst, w.x + b.x, w.y + b.y, frame, 3, 255);
  }
}

}  // namespace nem
