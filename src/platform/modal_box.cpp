/*
 * A message box is laid out once, drawn into its own pixel buffer and driven by pointer and key
 * events. The constructor wraps the text and fixes the size and the button rectangles. Later
 * events change only hover, press, focus and armed state and mark the picture dirty, and Pixels
 * redraws it when asked. Event methods return 0 for no choice or the id of the chosen button, and
 * a choice is made on release, not on press.
 */
#include "platform/modal_box.h"

#include "platform/sjis.h"

#include <algorithm>

#include "platform/ui_font.h"

namespace nem::platform {

namespace {
constexpr int32_t kPadding = 16;
constexpr int32_t kCaptionHeight = 28;
constexpr int32_t kButtonHeight = 30, kButtonMinWidth = 96, kButtonGap = 12;
constexpr int32_t kLineGap = 6;
// Opaque colours with alpha in the top byte, the same layout Render expects of icon pixels.
constexpr uint32_t kFace = 0xFFF0F0F0u, kFrame = 0xFF505A6Au, kCaptionBar = 0xFF34507Eu,
                   kCaptionText = 0xFFFFFFFFu, kText = 0xFF000000u, kButton = 0xFFE1E1E1u,
                   kButtonHover = 0xFFE5F1FBu, kButtonPressed = 0xFFCCE4F7u, kButtonFrame = 0xFFADADADu,
                   kFocusFrame = 0xFF3875D7u;
constexpr char kEllipsis[] = "…";

bool Inside(const Rect& r, int32_t x, int32_t y) {
  // Right and bottom edges are outside: a rectangle from 10 to 20 holds 10 and 19 but not 20.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
}  // namespace

// Lines break between characters, not at spaces. With a width of 100 and characters 30 wide, three
// make 90 and the fourth, reaching 120, starts the next line.
std::vector<std::string> WrapText(const std::string& text, UiFont& font, int32_t max_width, int max_lines) {
  std::vector<std::string> lines;
  std::string line;
  int32_t width = 0;
  bool cut = false;
  const auto flush = [&] {
    lines.push_back(line);
    line.clear();
    width = 0;
  };
  for (size_t i = 0; i < text.size() && !cut;) {
    const size_t start = i;
    const char32_t cp = DecodeUtf8(text, i);
    // Dropped, so a CR LF pair counts as one line break.
    if (cp == '\r') continue;
    if (cp == '\n') {
      flush();
    } else {
      const int32_t advance = font.Advance(cp);
      // The test for an empty line gives a character wider than max_width a line of its own
      // instead of putting an empty line before it.
      if (width + advance > max_width && !line.empty()) flush();
      line.append(text, start, i - start);
      width += advance;
    }
    // A full set of lines is a cut only if something is left over: with two lines allowed,
    // "a\nb\n" is whole, while "a\nb\nc" is cut after the second break.
    if (static_cast<int>(lines.size()) >= max_lines) cut = i < text.size() || !line.empty();
  }
  // Empty text still gives one empty line.
  if (!cut && (!line.empty() || lines.empty())) lines.push_back(line);
  if (static_cast<int>(lines.size()) > max_lines) {
    lines.resize(static_cast<size_t>(max_lines));
    cut = true;
  }
  if (cut && !lines.empty()) {
    std::string& last = lines.back();
    // Room for the mark: drop characters from the end until it fits.
    while (!last.empty() && font.TextWidth(last + kEllipsis) > max_width) {
      // Steps back over UTF-8 continuation bytes to the lead byte, so a three-byte character goes
      // as a whole and no broken sequence is left before the mark.
      size_t k = last.size() - 1;
      while (k > 0 && (static_cast<unsigned char>(last[k]) & 0xC0) == 0x80) --k;
      last.resize(k);
    }
    last += kEllipsis;
  }
  return lines;
}

ModalBox::ModalBox(std::string caption, std::string text, BoxButtons buttons, UiFont& font,
                   const std::vector<uint32_t>* icon_pixels, int32_t icon_size)
    : caption_(std::move(caption)), font_(font) {
  // The icon must be a full square of icon_size, or it is left out; Render indexes it by that size
  // without further checks. Only the pointer is kept, so the pixels must outlive the box.
  if (icon_pixels && icon_size > 0 && icon_pixels->size() == static_cast<size_t>(icon_size) * icon_size) {
    icon_ = icon_pixels;
    icon_size_ = icon_size;
  }
  lines_ = WrapText(text, font_, kMaxTextWidth, kMaxLines);
  // Order matters: the first button is the positive answer and the last the negative one. With OK
  // alone they are the same, so Escape also answers OK.
  switch (buttons) {
    case BoxButtons::kOk:
      buttons_ = {{{}, kIdOk, "OK"}};
      break;
    case BoxButtons::kOkCancel:
      buttons_ = {{{}, kIdOk, "OK"}, {{}, kIdCancel, "キャンセル"}};
      break;
    case BoxButtons::kYesNo:
      buttons_ = {{{}, kIdYes, "はい"}, {{}, kIdNo, "いいえ"}};
      break;
  }

  const int32_t line_height = font_.pixels() + kLineGap;
  int32_t text_width = 0;
  for (const std::string& line : lines_) text_width = std::max(text_width, font_.TextWidth(line));
  const int32_t icon_room = icon_ ? icon_size_ + kPadding : 0;
  std::vector<int32_t> button_widths;
  int32_t buttons_width = 0;
  for (const Button& b : buttons_) {
    button_widths.push_back(std::max(kButtonMinWidth, font_.TextWidth(b.label) + 2 * kPadding));
    // The gap is counted only from the second button on: two buttons of 96 take 96 + 12 + 96 =
    // 204.
    buttons_width += button_widths.back() + (buttons_width ? kButtonGap : 0);
  }
  // The widest need wins. Two buttons of 96 need 32 + 204 = 236, so with a short text and caption
  // the minimum of 280 holds.
  width_ = std::max({280, 2 * kPadding + icon_room + text_width, 2 * kPadding + buttons_width,
                     2 * kPadding + font_.TextWidth(caption_)});
  const int32_t text_height = static_cast<int32_t>(lines_.size()) * line_height;
  const int32_t body = std::max(text_height, icon_ ? icon_size_ : 0);
  text_left_ = kPadding + icon_room;
  text_top_ = kCaptionHeight + kPadding;
  height_ = text_top_ + body + kPadding + kButtonHeight + kPadding;
  // The buttons sit centred at the bottom.
  int32_t x = (width_ - buttons_width) / 2;
  const int32_t top = height_ - kPadding - kButtonHeight;
  // Rectangles can be set only now that the box size is known. At width 280 with two buttons of
  // 96, x starts at (280 - 204) / 2 = 38 and the second button spans 146 to 242, leaving 38 on the
  // right.
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i].rect = Rect{x, top, x + button_widths[i], top + kButtonHeight};
    x += button_widths[i] + kButtonGap;
  }
  pixels_.assign(static_cast<size_t>(width_) * height_, kFace);
}

int ModalBox::Positive() const {
  return buttons_.front().id;
}

int ModalBox::Negative() const {
  return buttons_.back().id;
}

// Gives -1 off the buttons, the value hover_ and pressed_ also use for none.
int ModalBox::ButtonAt(int32_t x, int32_t y) const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (Inside(buttons_[i].rect, x, y)) return static_cast<int>(i);
  }
  return -1;
}

int ModalBox::PointerMove(int32_t x, int32_t y) {
  const int over = ButtonAt(x, y);
  // Moves within one button change nothing and cause no redraw.
  if (over != hover_) {
    hover_ = over;
    dirty_ = true;
  }
  return 0;
}

int ModalBox::PointerDown(int32_t x, int32_t y) {
  // Hover is brought up to date first, so a press counts where it happens even if no move came
  // before. A press off the buttons leaves the focus alone.
  PointerMove(x, y);
  pressed_ = hover_;
  if (pressed_ >= 0) focus_ = pressed_;
  dirty_ = true;
  return 0;
}

int ModalBox::PointerUp(int32_t x, int32_t y) {
  PointerMove(x, y);
  const int was = pressed_;
  pressed_ = -1;
  dirty_ = true;
  // Only a release over the button that was pressed chooses it; dragging off and letting go
  // cancels.
  return was >= 0 && was == hover_ ? buttons_[static_cast<size_t>(was)].id : 0;
}

int ModalBox::KeyDown(BoxKey key) {
  const int count = static_cast<int>(buttons_.size());
  switch (key) {
    case BoxKey::kEnter:
    case BoxKey::kSpace:
      // Enter and Space only arm the focused button here; KeyUp makes the choice.
      key_armed_ = focus_;
      break;
    case BoxKey::kEscape:
      escape_armed_ = true;
      break;
    case BoxKey::kLeft:
      // Adding count - 1 steps left without going negative: with two buttons, focus 0 becomes (0 +
      // 2 - 1) % 2 = 1.
      focus_ = (focus_ + count - 1) % count;
      // Moving the focus disarms, so letting go of a held Enter afterwards does not choose the
      // button that had the focus before.
      key_armed_ = -1;
      break;
    case BoxKey::kRight:
    case BoxKey::kTab:
      focus_ = (focus_ + 1) % count;
      key_armed_ = -1;
      break;
  }
  dirty_ = true;
  return 0;
}

int ModalBox::KeyUp(BoxKey key) {
  if ((key == BoxKey::kEnter || key == BoxKey::kSpace) && key_armed_ >= 0) {
    return buttons_[static_cast<size_t>(key_armed_)].id;
  }
  // Escape answers with the last button, wherever the focus is.
  if (key == BoxKey::kEscape && escape_armed_) return Negative();
  return 0;
}

// Later drawing covers earlier, so the background comes first and labels go on after their
// button's face.
void ModalBox::Render() {
  std::fill(pixels_.begin(), pixels_.end(), kFace);
  const auto fill = [&](const Rect& r, uint32_t colour) {
    // Rows and columns are clamped to the picture, so a rectangle reaching past its edge does not
    // write outside the buffer.
    for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, height_); ++y) {
      const auto row = pixels_.begin() + static_cast<ptrdiff_t>(y) * width_;
      std::fill(row + std::max(r.left, 0), row + std::min(r.right, width_), colour);
    }
  };
  const auto frame = [&](const Rect& r, uint32_t colour, int32_t thickness) {
    fill({r.left, r.top, r.right, r.top + thickness}, colour);
    fill({r.left, r.bottom - thickness, r.right, r.bottom}, colour);
    fill({r.left, r.top, r.left + thickness, r.bottom}, colour);
    fill({r.right - thickness, r.top, r.right, r.bottom}, colour);
  };
  // DrawText is given a baseline, placed four fifths of the font size below the top of the line:
  // 16 for a size of 20.
  const int32_t ascent = font_.pixels() - font_.pixels() / 5;
  fill({0, 0, width_, kCaptionHeight}, kCaptionBar);
  font_.DrawText(caption_, kPadding, (kCaptionHeight - font_.pixels()) / 2 + ascent, kCaptionText,
                 pixels_.data(), width_, height_);
  frame({0, 0, width_, height_}, kFrame, 1);

  if (icon_) {
    for (int32_t y = 0; y < icon_size_; ++y) {
      for (int32_t x = 0; x < icon_size_; ++x) {
        const uint32_t p = (*icon_)[static_cast<size_t>(y) * icon_size_ + x];
        const int32_t px = kPadding + x, py = text_top_ + y;
        // An icon too big for the box is clipped at the right and bottom; its left and top offsets
        // are positive.
        if (px >= width_ || py >= height_) continue;
        uint32_t& dst = pixels_[static_cast<size_t>(py) * width_ + px];
        dst = MixPixel(dst, p, p >> 24);
      }
    }
  }
  const int32_t line_height = font_.pixels() + kLineGap;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const int32_t baseline = text_top_ + static_cast<int32_t>(i) * line_height + ascent;
    font_.DrawText(lines_[i], text_left_, baseline, kText, pixels_.data(), width_, height_);
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const Button& b = buttons_[i];
    const int index = static_cast<int>(i);
    // The pressed look needs the pointer still over the button, matching the rule by which
    // PointerUp chooses.
    fill(b.rect, index == pressed_ && index == hover_ ? kButtonPressed
                 : index == hover_                    ? kButtonHover
                                                      : kButton);
    if (index == focus_) {
      frame(b.rect, kFocusFrame, 2);
    } else {
      frame(b.rect, kButtonFrame, 1);
    }
    const int32_t label_x = b.rect.left + (b.rect.Width() - font_.TextWidth(b.label)) / 2;
    font_.DrawText(b.label, label_x, b.rect.top + (kButtonHeight - font_.pixels()) / 2 + ascent, kText,
                   pixels_.data(), width_, height_);
  }
}

// The reference is to the box's own buffer, which a later call may redraw; copy the pixels to keep
// a picture.
const std::vector<uint32_t>& ModalBox::Pixels() {
  if (dirty_) Render();
  dirty_ = false;
  return pixels_;
}

}  // namespace nem::platform
