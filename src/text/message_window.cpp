/*
 * Keeps the message windows, changes them by numbered commands, and draws them with their buttons,
 * prompts and name plate. Wnd creates and configures windows, while Select picks the current one,
 * on which Open and Close act. These two change the state at once and fill a WindowFade, which
 * later blends the pictures with and without the window by the clock. Drawing first restores the
 * background from a source picture and then blends the layers over it, so repeated drawing does
 * not build up opacity.
 */
#include "text/message_window.h"

#include <algorithm>

#include "graphics/blit.h"
#include "platform/sjis.h"

namespace nem {
namespace {

// A view of a picture record's pixels (empty when it holds none).
CBuffer View(const ImageRecord& picture) {
  CBuffer view;
  const auto w = static_cast<int32_t>(picture.width), h = static_cast<int32_t>(picture.height);
  // The buffer must hold at least one element for each pixel; a shorter one gives an empty view,
  // which BlendFrame and DrawPrompt skip.
  if (picture.HasPicture() && w > 0 && h > 0 && picture.pixels.size() >= static_cast<size_t>(w) * h) {
    view.Wrap(w, 32, h, picture.pixels.data());
  }
  return view;
}

// The rows `frame` of `frames` equal frames of a picture at (x, y), by its alpha at constant k
// (plain colour pictures by k alone).
void BlendFrame(const ImageRecord& picture, CBuffer& dst, int32_t x, int32_t y, int32_t frame, int32_t frames,
                int32_t k) {
  const CBuffer src = View(picture);
  if (src.empty() || frames <= 0) return;
  // Rows left over by the division belong to no frame: a height of 100 in 3 frames gives 33 rows
  // each.
  const int32_t h = src.height() / frames;
  if (picture.kind == 24) {
    BlitOpacity(src, dst, x, y, src.width(), h, 0, frame * h, k);
  } else {
    BlitAlphaOpacity(src, dst, x, y, src.width(), h, 0, frame * h, k);
  }
}

bool HoldsPointer(const WindowLook& look) {
  // Pointer coordinates count from 1 here, so 0 is outside the 1280 x 720 screen and 1280 is still
  // inside.
  return look.game_active && look.pointer_x >= 1 && look.pointer_x <= 1280 && look.pointer_y >= 1 &&
         look.pointer_y <= 720;
}

}  // namespace

int32_t WindowFade::Factor(uint32_t now_ms) const {
  const uint32_t duration = duration_ms == 0 ? 1 : duration_ms;
  // The 32-bit difference stays right when the millisecond clock wraps around, and the 64-bit type
  // keeps the product below from overflowing. With a duration of 100, 50 ms give 50 * 256 / 100 =
  // 128, and from 100 ms on the result is 256.
  const uint64_t elapsed = static_cast<uint32_t>(now_ms - start_ms);
  return static_cast<int32_t>(std::min<uint64_t>(elapsed * 256 / duration, 256));
}

void WindowFade::Compose(const CBuffer& without, const CBuffer& with, CBuffer& front, uint32_t now_ms) const {
  const CBuffer& from = opening ? without : with;
  const CBuffer& to = opening ? with : without;
  BlitCopy(from, front, 0, 0, front.width(), front.height(), 0, 0);
  // Factor ends at 256, one more than the largest opacity passed here, hence the cap at 255.
  BlitOpacity(to, front, 0, 0, front.width(), front.height(), 0, 0, std::min(Factor(now_ms), 255));
}

void MessageWindows::Message(std::string_view text) {
  dialogs_.MessageBox(Sjis(kDebugCaption), Sjis(text), platform::BoxButtons::kOk, platform::BoxIcon::kNone);
}

void MessageWindows::Create(int32_t count) {
  if (count <= 0) {
    Message("ウィンドウの数が 0 以下です。ウィンドウを 1 つ作成します。");
    count = 1;
  }
  // Replaces all earlier windows with default ones, so pointers obtained from Targets or current()
  // before this are no longer valid.
  windows_.assign(static_cast<size_t>(count), MessageWindow{});
  current_ = 0;
}

// Resolves a window number to the windows a command acts on. -1 means all of them where that is
// allowed and otherwise gives an empty result without a message; other numbers out of range are
// reported. The pointers lead into windows_ and hold only until Create replaces it.
std::vector<MessageWindow*> MessageWindows::Targets(int32_t index, bool all_allowed) {
  std::vector<MessageWindow*> out;
  if (index == -1 && all_allowed) {
    for (MessageWindow& w : windows_) out.push_back(&w);
  } else if (index >= 0 && static_cast<size_t>(index) < windows_.size()) {
    out.push_back(&windows_[static_cast<size_t>(index)]);
  } else if (index != -1) {
    Message("ウィンドウ番号 " + std::to_string(index) + " のウィンドウはありません。");
  }
  return out;
}

// Runs the command `sub` on the window `index`, or on all windows for -1 where the command allows
// it. Arguments that were not given read as 0 or as empty text, so a short argument list is not an
// error.
void MessageWindows::Wnd(int32_t index, int32_t sub, std::span<const WndArg> args, int32_t opacity_percent) {
  auto n = [&](size_t i) { return i < args.size() ? args[i].number : 0; };
  auto s = [&](size_t i) -> std::string_view {
    return i < args.size() ? std::string_view(args[i].text) : "";
  };
  auto i16 = [](int32_t v) { return static_cast<int16_t>(v); };
  auto i8 = [](int32_t v) { return static_cast<int8_t>(v); };
  // The frame count - 1 of a prompt of square frames stacked vertically.
  auto prompt_frames = [&](ImageRecord& r) {
    if (r.width <= 0 || r.height < r.width) {
      Message("プロンプト画像 " + SjisToUtf8(r.name) + " の高さが幅より小さいため、1 コマとして表示します。");
      r.frame = 0;
      return;
    }
    // The field holds the index of the last frame: a 32 x 128 picture has 4 frames and stores 3.
    // The cap at 127 keeps the value within int8_t.
    r.frame = static_cast<int8_t>(std::min(r.height / r.width - 1, 127));
  };
  switch (sub) {
    case 1:
      for (MessageWindow* w : Targets(index, true)) w->width = i16(n(0)), w->height = i16(n(1));
      break;
    case 2:
      for (MessageWindow* w : Targets(index, true)) w->x = i16(n(0)), w->y = i16(n(1));
      break;
    case 4:
      for (MessageWindow* w : Targets(index, true)) {
        w->left_margin = i16(n(0));
        w->top_margin = i16(n(1));
        w->line_spacing = i8(n(2));
        w->char_spacing = i8(n(3));
        w->lines_per_window = i8(n(4));
        w->chars_per_line = i8(n(5));
        // The cursor moves to the new margins, otherwise the next text would start at a place that
        // belongs to the old layout.
        w->cursor_x = w->left_margin;
        w->cursor_y = w->top_margin;
      }
      break;
    case 5:
      for (MessageWindow* w : Targets(index, true)) {
        for (int k = 0; k < 4; ++k) w->area[k] = i16(n(static_cast<size_t>(k)));
        // For example, 0xFF8000 is split into 255, 128 and 0.
        const auto colour = static_cast<uint32_t>(n(4));  // 0xRRGGBB
        w->tint[0] = static_cast<uint8_t>(colour >> 16), w->tint[1] = static_cast<uint8_t>(colour >> 8),
        w->tint[2] = static_cast<uint8_t>(colour);
        w->opacity_copy = i8(opacity_percent);
      }
      break;
    case 6:
      // The frame picture is set for one window at a time; -1 does nothing.
      if (index == -1) break;
      // An empty name removes the frame picture but leaves the window's size as it is.
      if (s(0).empty()) {
        for (MessageWindow* w : Targets(index, false)) w->frame = ImageRecord{};
        break;
      }
      for (MessageWindow* w : Targets(index, false)) {
        if (!loader_ || !loader_(w->frame, s(0))) continue;
        w->frame.x = i16(n(1));
        w->frame.y = i16(n(2));
        // The window grows to the size of the picture where it is smaller, and is never shrunk by
        // it.
        w->width = std::max(w->width, w->frame.width);
        w->height = std::max(w->height, w->frame.height);
      }
      break;
    case 7:
      for (MessageWindow* w : Targets(index, true)) {
        if (!loader_ || !loader_(w->page_prompt, s(0))) continue;
        w->page_prompt.x = i16(n(1));
        w->page_prompt.y = i16(n(2));
        // A -1 in either coordinate sets the flag to -1, even when the other is an ordinary
        // position.
        w->page_prompt_follows_cursor = n(1) == -1 || n(2) == -1 ? -1 : 0;
        prompt_frames(w->page_prompt);
      }
      break;
    case 8:
      for (MessageWindow* w : Targets(index, true)) {
        if (!loader_ || !loader_(w->pause_prompt, s(0))) continue;
        prompt_frames(w->pause_prompt);
      }
      break;
    case 9:
      if (index == -1) break;
      for (MessageWindow* w : Targets(index, false)) {
        // An empty name removes all buttons of the window; any other name adds one button after
        // those present.
        if (s(0).empty()) {
          w->buttons.clear();
          continue;
        }
        WindowButton b;
        // The picture is loaded into a local button, so a failed load leaves the window's list
        // unchanged.
        if (!loader_ || !loader_(b.picture, s(0))) continue;
        b.picture.frame = 0;
        b.command = std::string(s(1));
        b.x = i16(n(2));
        b.y = i16(n(3));
        // The label is optional: the button is added even when no label is named or its picture
        // fails to load.
        if (!s(4).empty() && loader_(b.label, s(4))) {
          b.label.x = i16(n(5));
          b.label.y = i16(n(6));
        }
        w->buttons.push_back(std::move(b));
      }
      break;
    default:
      // For a `sub` without a case of its own, `index` is the number of windows to create, not a
      // window number.
      Create(index);
      break;
  }
}

void MessageWindows::Select(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= windows_.size()) {
    Message("ウィンドウ番号 " + std::to_string(index) + " のウィンドウはありません。");
    return;
  }
  // The state must be read before current_ changes, because the newly selected window takes over
  // the state of the previous one. The previous window keeps its own state.
  const uint8_t state = current() ? current()->state : MessageWindow::kClosed;
  current_ = index;
  current()->state = state;
}

// Returns true when a fade has to run. The window counts as open from this call on, not from the
// end of the fade, and a duration of 0 becomes 100 ms. A window that is open or hidden is left
// alone.
bool MessageWindows::Open(uint32_t now_ms, uint32_t duration_ms, WindowFade& fade) {
  MessageWindow* w = current();
  if (!w) {
    Message(kNoCurrent);
    return false;
  }
  if (w->state != MessageWindow::kClosed) return false;
  w->state = MessageWindow::kOpen;
  fade = {true, now_ms, duration_ms == 0 ? 100u : duration_ms};
  return true;
}

// The two results differ: `closed` tells that the window was closed, the return value that a fade
// has to run. With a duration of 0 an open window gives closed = true and returns false, and
// `fade` is not written. A hidden window is not closed here.
bool MessageWindows::Close(uint32_t now_ms, uint32_t duration_ms, WindowFade& fade, bool& closed) {
  closed = false;
  MessageWindow* w = current();
  if (!w) {
    Message(kNoCurrent);
    return false;
  }
  if (w->state != MessageWindow::kOpen) return false;
  w->state = MessageWindow::kClosed;
  closed = true;
  if (duration_ms == 0) return false;
  fade = {false, now_ms, duration_ms};
  return true;
}

bool MessageWindows::AnyOpen() const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [](const auto& w) { return w.state == MessageWindow::kOpen; });
}

bool MessageWindows::AnyHidden() const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [](const auto& w) { return w.state == MessageWindow::kHidden; });
}

// Open windows take precedence: while one is open, the call hides the open ones and does not show
// those already hidden. Closed windows are never changed, and false means there was nothing to
// switch.
bool MessageWindows::ToggleHidden() {
  if (AnyOpen()) {
    for (MessageWindow& w : windows_) {
      if (w.state == MessageWindow::kOpen) w.state = MessageWindow::kHidden;
    }
    return true;
  }
  if (!AnyHidden()) return false;
  for (MessageWindow& w : windows_) {
    if (w.state == MessageWindow::kHidden) w.state = MessageWindow::kOpen;
  }
  return true;
}

bool MessageWindows::ShowOnDecide() {
  // With a window open, ToggleHidden would hide it, so this goes on only when none is open and at
  // least one is hidden.
  if (AnyOpen() || !AnyHidden()) return false;
  return ToggleHidden();
}

void MessageWindows::ResetAll() {
  for (MessageWindow& w : windows_) {
    w.HomeCursor();
    w.state = MessageWindow::kClosed;
  }
}

int32_t MessageWindows::HitButton(const MessageWindow& window, int32_t px, int32_t py) {
  for (size_t i = 0; i < window.buttons.size(); ++i) {
    const WindowButton& b = window.buttons[i];
    // A button in state 3 takes no hits, so one lying beneath it can still be found.
    if (b.state == 3) continue;
    const int32_t left = b.x + window.x, top = b.y + window.y;
    // A button picture holds three frames stacked vertically, so only a third of its height
    // counts. Both edges are inclusive: a width of 60 at left = 100 covers 100 to 159. Where
    // buttons overlap, the one added first wins.
    if (px >= left && px <= left + b.picture.width - 1 && py >= top && py <= top + b.picture.height / 3 - 1) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t MessageWindows::PromptFrame(uint32_t elapsed_ms, int32_t frames, bool& restart) {
  const int32_t last = std::max(frames, 1) - 1;
  // Frames run from the last down to 0. With 4 frames, the periods 0 to 3 give the frames 3, 2, 1
  // and 0; period 4 sets `restart` and gives frame 3 again.
  restart = elapsed_ms / kPromptFrameMs > static_cast<uint32_t>(last);
  if (restart) elapsed_ms = 0;
  return last - static_cast<int32_t>(elapsed_ms / kPromptFrameMs);
}

platform::Point MessageWindows::PromptPosition(const MessageWindow& window, int32_t font_size) {
  // While the line has room the prompt stands at the cursor; on a full line it goes to the left
  // margin of the next line.
  if (window.column < window.chars_per_line) return {window.cursor_x, window.cursor_y};
  return {window.left_margin, window.cursor_y + window.line_spacing + font_size};
}

// Redraws one prompt frame and returns the rectangle it touched, or an empty one when there is no
// prompt to draw. The area is rebuilt from the clean picture and the window frame first, since the
// previous prompt frame would otherwise show through.
platform::Rect MessageWindows::DrawPrompt(const CBuffer& clean, const MessageWindow& window, bool page_prompt,
                                          int32_t frame, int32_t opacity_percent, CBuffer& dst) {
  const ImageRecord& prompt = page_prompt ? window.page_prompt : window.pause_prompt;
  const int32_t frames = prompt.frame + 1;
  if (!prompt.HasPicture() || frames <= 0 || prompt.width <= 0) return {};
  const int32_t x = window.x + prompt.x, y = window.y + prompt.y;
  const int32_t w = prompt.width, h = prompt.height / frames;
  BlitCopy(clean, dst, x, y, w, h, x, y);
  const ImageRecord& f = window.frame;
  if (f.HasPicture()) {
    const int32_t fx = window.x + f.x, fy = window.y + f.y;
    const bool inside = x >= fx && y >= fy && x + w <= fx + f.width && y + h <= fy + f.height;
    const CBuffer view = View(f);
    // The pause prompt gets the window frame behind it only when it lies wholly within that frame;
    // the page prompt gets it in either case.
    if (!view.empty() && (page_prompt || inside)) {
      // Percent becomes an opacity of 0 to 255, rounded down: 50 gives 127.
      const int32_t k = opacity_percent * 255 / 100;
      if (f.kind == 24) {
        BlitOpacity(view, dst, x, y, w, h, x - fx, y - fy, k);
      } else {
        BlitAlphaOpacity(view, dst, x, y, w, h, x - fx, y - fy, k);
      }
    }
  }
  BlendFrame(prompt, dst, x, y, std::clamp(frame, 0, frames - 1), frames, 255);
  return {x, y, x + w, y + h};
}

void MessageWindows::DrawWindow(const CBuffer& source, const MessageWindow& window, CBuffer& dst,
                                const WindowLook& look) {
  const int32_t wx = window.x, wy = window.y;
  BlitCopy(source, dst, wx, wy, look.name_width, look.name_height, wx, wy);
  BlitCopy(source, dst, wx, wy, window.width, window.height, wx, wy);
  const int32_t k = look.opacity_percent * 255 / 100;
  if (window.frame.HasPicture())
    BlendFrame(window.frame, dst, wx + window.frame.x, wy + window.frame.y, 0, 1, k);

  // Buttons: the one under the pointer last, in frame 2 when pressed, else 1; every other in
  // frame 0; "automode" lit (frame 2) while auto mode is on.
  const int32_t hover = HoldsPointer(look) ? HitButton(window, look.pointer_x, look.pointer_y) : -1;
  auto draw_button = [&](size_t i, bool hovered) {
    const WindowButton& b = window.buttons[i];
    const bool lit = look.auto_mode && b.command == "automode";
    const int32_t frame = hovered ? (b.state == 2 || lit ? 2 : 1) : (lit ? 2 : 0);
    BlendFrame(b.picture, dst, wx + b.x, wy + b.y, frame, 3, 255);
    if (b.label.HasPicture()) BlendFrame(b.label, dst, wx + b.label.x, wy + b.label.y, 0, 1, 255);
  };
  for (size_t i = 0; i < window.buttons.size(); ++i) {
    if (static_cast<int32_t>(i) != hover) draw_button(i, false);
  }
  // Drawn after the others so that the hovered button lies on top where buttons overlap.
  if (hover >= 0) draw_button(static_cast<size_t>(hover), true);

  if (look.play_mode != 2) {
    const int32_t px = wx + 222, py = wy + 63;
    // Restores the background under the name plate before blending; without it a translucent plate
    // would grow denser with each redraw.
    if (look.clean) BlitCopy(*look.clean, dst, px, py, look.name_width, look.name_height, px, py);
    if (look.name_plate && !look.name_plate->empty()) {
      // A plain bitmap: blended by the constant alone.
      BlitOpacity(*look.name_plate, dst, px, py, look.name_plate->width(), look.name_plate->height(), 0, 0,
                  k);
    }
  }
}

}  // namespace nem
