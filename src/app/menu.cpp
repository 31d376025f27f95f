/*
 * Draws the menu strip into a pixel buffer and turns clicks on it into commands. Layout places the
 * titles and the open menu's entries as spans, and both drawing and hit testing use them, so a
 * click meets what is shown. Changes only mark the layout or the picture stale; Layout and Pixels
 * rebuild them on demand. At most one menu is open, and its index selects the entries listed.
 */
#include "app/menu.h"

#include <algorithm>

#include "platform/ui_font.h"

namespace nem {

namespace {
constexpr uint32_t kBackground = 0xFFF0F0F0u;
constexpr uint32_t kBorder = 0xFFA0A0A0u;
constexpr uint32_t kText = 0xFF000000u;
constexpr uint32_t kGreyText = 0xFF909090u;
constexpr uint32_t kHighlight = 0xFF3875D7u;
constexpr uint32_t kHighlightText = 0xFFFFFFFFu;
constexpr uint32_t kOpenTitle = 0xFFD0D8E8u;
constexpr int32_t kFontPixels = 14;
constexpr int32_t kPadding = 10;
constexpr char kCheckMark[] = "✓ ";

}  // namespace

CMenu::CMenu() : pixels_(static_cast<size_t>(kMenuBarWidth) * kMenuBarHeight, kBackground) {
  titles_.push_back({"システム", {{kCmdBackToTitle, "タイトルに戻る"}, {kCmdQuit, "ゲームの終了"}}});
  titles_.push_back({"ヘルプ", {{kCmdVersion, "バージョン情報 ..."}, {kCmdMakerPage, "オフィシャルＨＰへ"}}});
  titles_.push_back({"表示", {{kCmdIntegerScaling, "整数倍で拡大"}}});
}

CMenu::~CMenu() = default;

CMenu::Entry* CMenu::FindEntry(uint32_t command) {
  for (Title& title : titles_) {
    for (Entry& entry : title.entries) {
      if (entry.command == command) return &entry;
    }
  }
  return nullptr;
}

const CMenu::Entry* CMenu::FindEntry(uint32_t command) const {
  // The other overload writes nothing, so casting const away changes no state.
  return const_cast<CMenu*>(this)->FindEntry(command);
}

void CMenu::SetEnabled(uint32_t command, bool enabled) {
  Entry* entry = FindEntry(command);
  if (entry && entry->enabled != enabled) {
    entry->enabled = enabled;
    // Only the colour changes, so the layout stays valid.
    dirty_ = true;
  }
}

bool CMenu::IsEnabled(uint32_t command) const {
  const Entry* entry = FindEntry(command);
  return entry && entry->enabled;
}

void CMenu::SetChecked(uint32_t command, bool checked) {
  // Recorded before the lookup, so a command without an entry keeps its mark too.
  checked_[command] = checked;
  Entry* entry = FindEntry(command);
  if (entry && entry->checked != checked) {
    entry->checked = checked;
    // The check mark widens the label, which moves every entry after it.
    layout_valid_ = false;
    dirty_ = true;
  }
}

bool CMenu::IsChecked(uint32_t command) const {
  auto it = checked_.find(command);
  return it != checked_.end() && it->second;
}

int32_t CMenu::TextWidth(const std::string& utf8) {
  // The font is made at the first measurement, not with the menu.
  if (!font_) font_ = std::make_unique<platform::UiFont>(kFontPixels);
  return font_->TextWidth(utf8);
}

// Lays the spans out from left to right with padding on both sides of each label: a first title 56
// pixels wide takes 56 + 20 and spans 4 to 80, and the next starts at 80. Entry spans exist only
// while a menu is open.
void CMenu::Layout() {
  if (layout_valid_) return;
  title_spans_.clear();
  entry_spans_.clear();
  int32_t x = 4;
  for (size_t i = 0; i < titles_.size(); ++i) {
    const int32_t w = TextWidth(titles_[i].label) + 2 * kPadding;
    title_spans_.push_back({x, x + w, 0, static_cast<int>(i)});
    x += w;
  }
  if (open_ >= 0) {
    x += 2 * kPadding;  // room for the divider between the titles and the entries
    const std::vector<Entry>& entries = titles_[open_].entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string label = entries[i].checked ? kCheckMark + entries[i].label : entries[i].label;
      const int32_t w = TextWidth(label) + 2 * kPadding;
      // An entry past the strip's edge gets a right end at or below its left, so no click or hover
      // can hit it.
      entry_spans_.push_back({x, std::min(x + w, width_), entries[i].command, static_cast<int>(i)});
      x += w;
    }
  }
  layout_valid_ = true;
}

const std::vector<CMenu::Span>& CMenu::TitleSpans() {
  Layout();
  return title_spans_;
}

const std::vector<CMenu::Span>& CMenu::EntrySpans() {
  Layout();
  return entry_spans_;
}

namespace {
int SpanAt(const std::vector<CMenu::Span>& spans, int32_t x) {
  for (size_t i = 0; i < spans.size(); ++i) {
    if (x >= spans[i].left && x < spans[i].right) return static_cast<int>(i);
  }
  return -1;
}
}  // namespace

uint32_t CMenu::Click(int32_t x, int32_t y) {
  Layout();
  const bool inside = y >= 0 && y < kMenuBarHeight;
  const int title = inside ? SpanAt(title_spans_, x) : -1;
  const int entry = inside ? SpanAt(entry_spans_, x) : -1;
  // A click on the open title closes its menu, and one on another title switches to that menu. The
  // hovered entry is dropped because its index referred to the old list.
  if (title >= 0) {
    open_ = open_ == title ? -1 : title;
    hover_entry_ = -1;
    layout_valid_ = false;
    dirty_ = true;
    return 0;
  }
  uint32_t command = 0;
  if (entry >= 0) {
    // An entry can be hit only while a menu is open, so open_ is a valid index here.
    const Entry& e = titles_[open_].entries[entry];
    if (!e.enabled) return 0;  // a grey entry keeps the menu open, as nothing happened
    command = e.command;
  }
  // Reached by an enabled entry and by a click on empty strip or outside it; the latter two return
  // 0.
  Close();
  return command;
}

bool CMenu::Hover(int32_t x, int32_t y) {
  Layout();
  const bool inside = y >= 0 && y < kMenuBarHeight && x < width_;
  const int title = inside ? SpanAt(title_spans_, x) : -1;
  const int entry = inside ? SpanAt(entry_spans_, x) : -1;
  // Moving within the same title or entry changes nothing, so no redraw is asked for.
  if (title == hover_title_ && entry == hover_entry_) return false;
  hover_title_ = title;
  hover_entry_ = entry;
  dirty_ = true;
  return true;
}

void CMenu::Close() {
  // With nothing open or hovered the picture is left alone, which spares a redraw.
  if (open_ < 0 && hover_entry_ < 0) return;
  open_ = -1;
  hover_entry_ = -1;
  layout_valid_ = false;
  dirty_ = true;
}

void CMenu::Render() {
  // Must come first: it also guarantees that font_ exists, since measuring the titles creates it.
  Layout();
  std::fill(pixels_.begin(), pixels_.end(), kBackground);
  // The last width_ pixels are the bottom row, drawn as the border.
  std::fill(pixels_.end() - width_, pixels_.end(), kBorder);
  const auto fill = [&](const Span& s, uint32_t colour) {
    const int32_t right = std::min(s.right, width_);
    // Fills rows 1 to 21 of 24, clear of the border row, and skips a span that starts past the
    // right edge.
    for (int32_t y = 1; y < kMenuBarHeight - 2 && s.left < right; ++y) {
      std::fill(pixels_.begin() + y * width_ + s.left, pixels_.begin() + y * width_ + right, colour);
    }
  };
  // Gives row 17: (24 + 14) / 2 - 2.
  const int32_t baseline = (kMenuBarHeight + kFontPixels) / 2 - 2;
  const auto text = [&](const Span& s, const std::string& label, uint32_t colour) {
    int32_t x = s.left + kPadding;
    font_->DrawText(label, x, baseline, colour, pixels_.data(), width_, kMenuBarHeight);
  };
  for (size_t i = 0; i < title_spans_.size(); ++i) {
    const Span& s = title_spans_[i];
    const bool lit = static_cast<int>(i) == hover_title_;
    if (static_cast<int>(i) == open_) fill(s, kOpenTitle);
    if (lit) fill(s, kHighlight);
    text(s, titles_[i].label, lit ? kHighlightText : kText);
  }
  if (open_ >= 0 && !entry_spans_.empty()) {
    // Falls in the middle of the 20-pixel gap Layout leaves: titles ending at 300 put the entries
    // at 320 and the divider at 310.
    const int32_t divider = entry_spans_.front().left - kPadding;
    if (divider < width_)
      for (int32_t y = 4; y < kMenuBarHeight - 4; ++y) pixels_[y * width_ + divider] = kBorder;
    const std::vector<Entry>& entries = titles_[open_].entries;
    for (size_t i = 0; i < entry_spans_.size(); ++i) {
      const Span& s = entry_spans_[i];
      const Entry& e = entries[i];
      const bool lit = static_cast<int>(i) == hover_entry_ && e.enabled;
      if (lit) fill(s, kHighlight);
      text(s, e.checked ? kCheckMark + e.label : e.label,
           lit         ? kHighlightText
           : e.enabled ? kText
                       : kGreyText);
    }
  }
  rendered_ = true;
}

void CMenu::SetWidth(int32_t width) {
  width = std::max(width, kMinimumMenuBarWidth);
  if (width == width_) return;
  width_ = width;
  // The buffer must match width_ before the next Render, which works out every row offset from it.
  pixels_.assign(static_cast<size_t>(width_) * kMenuBarHeight, kBackground);
  layout_valid_ = false;
  dirty_ = true;
}

const std::vector<uint32_t>& CMenu::Pixels() {
  if (dirty_ || !rendered_) Render();
  // Cleared only here, so dirty() stays true until someone has fetched the new picture.
  dirty_ = false;
  return pixels_;
}

}  // namespace nem
