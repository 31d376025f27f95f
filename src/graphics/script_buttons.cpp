// The script buttons and gauges and the button wait (wait state 64).
#include "graphics/script_buttons.h"

#include <algorithm>

#include "core/text.h"
#include "graphics/blit.h"
#include "graphics/draw_rect.h"
#include "graphics/graphics.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/screen_looks.h"
#include "graphics/screens.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "script/script_engine.h"

namespace nem {

namespace {

// Counts the frames after the first, so a button picture holds three frames stacked vertically,
// matching states 0, 1 and 2.
constexpr int32_t kButtonStrip = 2;
constexpr int kPurposeButton = 3;
// Tables larger than this are refused: a script typo must not exhaust memory.
constexpr int32_t kMaxTable = 4096;
constexpr int32_t kMaxButtonPixels = 4096 * 4096;

// A negative count gives an empty table.
int32_t TableSize(int32_t n) {
  return std::clamp(n, 0, kMaxTable);
}

// A fresh empty picture: a one-pixel block and a palette.
void EmptyPicture(ImageRecord& picture) {
  picture = ImageRecord{};
  picture.pixels.assign(1, 0);
  picture.palette.assign(1024, 0);
}

// The frame height of a button picture.
int32_t FrameHeight(const ImageRecord& p) {
  // The stored height covers the whole strip: 90 rows with strip 2 make frames of 30 rows.
  return p.height / (p.strip + 1);
}

}  // namespace

// The product is formed in 64 bits before dividing. Width 200, value 30 and maximum 120 give 6000
// / 120 = 50 pixels; a maximum of 0 means an empty gauge instead of a division by zero.
int32_t ScriptGauge::FilledWidth() const {
  if (maximum == 0) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(width) * value / maximum);
}

// Clips the rectangle to the buffer, then treats tint as a mode: 0 paints the plain colour, a
// positive percentage brightens what is there by the colour, a negative one darkens it by the
// colour's complement. An empty or negative width draws nothing.
void FillGauge(CBuffer& dst, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green,
               uint8_t blue, int32_t tint) {
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + width, dst.width());
  const int32_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + height, dst.height());
  if (dst.empty() || x0 >= x1 || y0 >= y1) return;
  const uint32_t colour[3] = {blue, green, red};
  // Per channel: what is added (tint > 0) or taken away (tint < 0).
  uint32_t delta[3];
  // With a channel value of 200, tint 50 adds 200 * 50 / 100 = 100, while tint -50 takes away 55 *
  // 50 / 100 = 27. Both results are held within 0 ... 255 below.
  for (int c = 0; c < 3; ++c)
    delta[c] = tint > 0 ? colour[c] * static_cast<uint32_t>(tint) / 100
                        : (255 - colour[c]) * static_cast<uint32_t>(-tint) / 100;
  for (int32_t row = y0; row < y1; ++row) {
    // Pixels are four bytes in the order blue, green, red; the fourth byte is left as it was.
    uint8_t* p = dst.Row(row) + static_cast<ptrdiff_t>(x0) * 4;
    for (int32_t col = x0; col < x1; ++col, p += 4) {
      for (int c = 0; c < 3; ++c) {
        if (tint == 0)
          p[c] = static_cast<uint8_t>(colour[c]);
        else if (tint > 0)
          p[c] = static_cast<uint8_t>(std::min<uint32_t>(255, p[c] + delta[c]));
        else
          p[c] = static_cast<uint8_t>(p[c] > delta[c] ? p[c] - delta[c] : 0);
      }
    }
  }
}

// Pixels outside the source are stored as 0 but keep their place, so the row * w + col index stays
// valid for a button partly off the screen.
void ButtonPatch::Capture(const CBuffer& src, int32_t px, int32_t py, int32_t pw, int32_t ph) {
  x = px;
  y = py;
  w = std::max(pw, 0);
  h = std::max(ph, 0);
  pixels.assign(static_cast<size_t>(w) * h, 0);
  for (int32_t row = 0; row < h; ++row)
    for (int32_t col = 0; col < w; ++col) {
      const int32_t sx = x + col, sy = y + row;
      if (sx >= 0 && sy >= 0 && sx < src.width() && sy < src.height())
        pixels[static_cast<size_t>(row) * w + col] = src.At(sx, sy);
    }
}

void ButtonPatch::Restore(CBuffer& dst, int32_t px, int32_t py, int32_t pw, int32_t ph) const {
  // The patch fits only the exact rectangle it was taken from. After a button has moved or changed
  // size nothing is restored, until Draw captures a new patch.
  if (px != x || py != y || pw != w || ph != h || pixels.size() != static_cast<size_t>(w) * h) return;
  for (int32_t row = 0; row < h; ++row)
    for (int32_t col = 0; col < w; ++col) {
      const int32_t dx = x + col, dy = y + row;
      if (dx >= 0 && dy >= 0 && dx < dst.width() && dy < dst.height())
        dst.At(dx, dy) = pixels[static_cast<size_t>(row) * w + col];
    }
}

// ---- drawing ------------------------------------------------------------------------------------

bool ScriptButtons::Draw(CBuffer& dst, bool reset_states) {
  // Patches are taken only when the target is the back screen, because Redraw restores them there.
  const bool to_back = &dst == &g_.screens.back().buffer();
  bool drawn = false;
  for (ScriptButton& b : buttons_) {
    if (!b.HasPicture() || b.state == 3) continue;
    if (reset_states) b.state = 0;
    ImageRecord& p = b.picture;
    // What lies under the button, so that a hover can draw another frame over a clean picture.
    if (to_back) {
      // Must come before DrawButton, or the patch would contain the button itself.
      b.under.Capture(dst, p.x, p.y, p.width, FrameHeight(p));
    }
    DrawButton(dst, b);
    drawn = true;
  }
  return drawn;
}

void ScriptButtons::DrawButton(CBuffer& dst, ScriptButton& b) {
  ImageRecord& p = b.picture;
  // The state doubles as the frame number: 0 normal, 1 pointer over it, 2 pressed. State 3 has no
  // frame, so callers skip such buttons first.
  g_.scene.DrawSprite(p, -1, p.x, p.y, dst, b.state, kButtonStrip, 255, false);
  if (!b.caption.empty()) g_.text.DrawButtonCaption(dst, p.x + b.caption_x, p.y + b.caption_y, b.caption);
}

// Repaints every visible button without recomposing the scene: the clean patch goes onto the back
// screen, the current frame over it, and the finished rectangle is copied to the front screen.
void ScriptButtons::Redraw() {
  CBuffer& back = g_.screens.back().buffer();
  CBuffer& front = g_.screens.front().buffer();
  CUBitBlt blt(g_.screens);
  for (ScriptButton& b : buttons_) {
    if (!b.HasPicture() || b.state == 3) continue;
    ImageRecord& p = b.picture;
    const int32_t h = FrameHeight(p);
    b.under.Restore(back, p.x, p.y, p.width, h);
    DrawButton(back, b);
    BlitCopy(back, front, p.x, p.y, p.width, h, p.x, p.y);
    blt.Add(p.x, p.y, p.x, p.y, p.width, h);
  }
}

void ScriptButtons::DrawGauge(CBuffer& dst, const ScriptGauge& g) {
  // Only direction 0 is drawn; a gauge with another direction leaves the target untouched.
  if (g.direction != 0) return;
  FillGauge(dst, g.x, g.y, g.FilledWidth(), g.height, g.red, g.green, g.blue, g.tint);
}

void ScriptButtons::DrawGauges(CBuffer& dst) {
  for (const ScriptGauge& g : gauges_)
    if (g.shown == 1) DrawGauge(dst, g);
}

// Both tables keep their size, so button and gauge numbers remain valid; the entries are merely
// hidden.
void ScriptButtons::Reset() {
  for (ScriptButton& b : buttons_) {
    b.picture.name.clear();
    b.state = 3;
    b.caption.clear();
  }
  for (ScriptGauge& g : gauges_) g.shown = 0;
}

// ---- the button wait ----------------------------------------------------------------------------

bool ScriptButtons::WaitActive() const {
  return g_.flags.wait_state == kWaitButton;
}

platform::Point ScriptButtons::GamePointer() const {
  platform::Point p = g_.flags.pointer;
  // Works on a copy, so the pointer in the flags stays in client coordinates.
  g_.loop.ClientToGame(p);
  return p;
}

bool ScriptButtons::Hit(const ScriptButton& b, int32_t px, int32_t py) const {
  const ImageRecord& p = b.picture;
  // The last column and row belong to the button: x 100 with width 50 is hit from 100 to 149. Only
  // one frame's height counts, not the whole strip.
  return px >= p.x && px <= p.x + p.width - 1 && py >= p.y && py <= p.y + FrameHeight(p) - 1;
}

int ScriptButtons::HitTest() const {
  const platform::Point pt = GamePointer();
  // Runs backwards because Draw paints in ascending order, so where buttons overlap the one on top
  // wins.
  for (int i = ButtonCount() - 1; i >= 0; --i) {
    const ScriptButton& b = buttons_[i];
    if (b.state != 3 && b.HasPicture() && Hit(b, pt.x, pt.y)) return i;
  }
  return -1;
}

void ScriptButtons::HoverUpdate() {
  if (!WaitActive()) return;
  const platform::Point pt = GamePointer();
  bool changed = false;
  for (ScriptButton& b : buttons_) {
    // A pressed button ends the pass: it and the buttons after it keep their states, while changes
    // already made to earlier ones are still redrawn below.
    if (b.state == 2) break;
    if (b.state == 3) continue;
    const uint8_t next = Hit(b, pt.x, pt.y) ? 1 : 0;
    if (next != b.state) {
      b.state = next;
      changed = true;
    }
  }
  if (changed) Redraw();
}

// Shows the pressed frame but leaves the wait running; the choice is made on release. The press
// counts as handled during the wait even when it hits no button.
bool ScriptButtons::OnDecidePress() {
  if (!WaitActive()) return false;
  const int hit = HitTest();
  if (hit >= 0 && buttons_[hit].state != 2) {
    buttons_[hit].state = 2;
    Redraw();
  }
  return true;
}

// The button under the pointer at release is the result: its number goes into the script's
// register before the wait state returns to running.
bool ScriptButtons::OnDecideRelease() {
  if (!WaitActive()) return false;
  const int hit = HitTest();
  if (hit < 0) {
    // Released off every button: a pressed button springs back so the hover goes on.
    bool changed = false;
    for (ScriptButton& b : buttons_)
      if (b.state == 2) {
        b.state = 0;
        changed = true;
      }
    if (changed) Redraw();
    return false;
  }
  g_.script.SetReg(ScriptArg::Int(hit));
  g_.flags.wait_state = kWaitRunning;
  return true;
}

bool ScriptButtons::OnCancel() {
  // A cancel_result of -1 means the wait cannot be cancelled.
  if (!WaitActive() || cancel_result == -1) return false;
  g_.script.SetReg(ScriptArg::Int(cancel_result));
  g_.flags.wait_state = kWaitRunning;
  return true;
}

// ---- the commands -------------------------------------------------------------------------------

bool ScriptButtons::Btn(int32_t n, int32_t sub, int32_t a, int32_t b) {
  // Any sub other than 1 or 2 builds a new table of n buttons and drops the old pictures and
  // captions. Subs 1 and 2 change one button, or all for n = -1.
  if (sub != 1 && sub != 2) {
    buttons_.clear();
    buttons_.resize(static_cast<size_t>(TableSize(n)));
    for (ScriptButton& button : buttons_) EmptyPicture(button.picture);
    return true;
  }
  if (n != -1 && !Button(n)) return false;
  for (int i = 0; i < ButtonCount(); ++i) {
    if (n != -1 && i != n) continue;
    ImageRecord& p = buttons_[i].picture;
    if (sub == 1) {
      // Negative sizes count as 0 and the product is formed in 64 bits, so the clamp sees the true
      // count: 0 x 50 still gets one pixel, and 5000 x 5000 is cut to kMaxButtonPixels.
      const int64_t count = static_cast<int64_t>(std::max(a, 0)) * std::max(b, 0);
      p.pixels.assign(static_cast<size_t>(std::clamp<int64_t>(count, 1, kMaxButtonPixels)), 0);
      p.palette.assign(1024, 0);
    } else {
      p.x = static_cast<int16_t>(a);
      p.y = static_cast<int16_t>(b);
    }
  }
  return true;
}

void ScriptButtons::Set(int32_t n, std::string_view name, int32_t x, int32_t y, const std::string* caption,
                        int32_t caption_x, int32_t caption_y) {
  // A number outside the table is ignored without a message.
  ScriptButton* b = Button(n);
  if (!b) return;
  ImageRecord& p = b->picture;
  g_.images.LoadImageByName(p, name, kPurposeButton, g_.resources.archive(kArcGrp), 0, 0);
  p.x = static_cast<int16_t>(x);
  p.y = static_cast<int16_t>(y);
  // FrameHeight and the hit test divide by this, so the loaded picture is taken as three stacked
  // frames. The button's state is not touched here; Enable sets it to 0.
  p.strip = kButtonStrip;
  p.frame = 0;
  // A missing or empty caption leaves the earlier caption in place; Remove and Reset clear it.
  if (caption && !caption->empty()) {
    b->caption = caption->substr(0, 255);
    b->caption_x = static_cast<int16_t>(caption_x);
    b->caption_y = static_cast<int16_t>(caption_y);
  }
}

// Takes -1 for all buttons. The slot stays in the table, so the other buttons keep their numbers.
void ScriptButtons::Remove(int32_t n) {
  for (int i = 0; i < ButtonCount(); ++i) {
    if (n != -1 && i != n) continue;
    buttons_[i].picture.name.clear();
    buttons_[i].caption.clear();
    buttons_[i].state = 3;
  }
}

void ScriptButtons::Enable(int32_t n) {
  // Slots without a picture keep their state. A hovered or pressed button also goes back to 0.
  for (int i = 0; i < ButtonCount(); ++i)
    if ((n == -1 || i == n) && buttons_[i].HasPicture()) buttons_[i].state = 0;
}

bool ScriptButtons::Gg(int32_t n, int32_t sub, int32_t a, int32_t b) {
  // Sub 1 ... 8 each set one property; any other value replaces the table with n default gauges.
  if (sub < 1 || sub > 8) {
    gauges_.assign(static_cast<size_t>(TableSize(n)), ScriptGauge{});
    return true;
  }
  if (n != -1 && !Gauge(n)) return false;
  for (int i = 0; i < GaugeCount(); ++i) {
    if (n != -1 && i != n) continue;
    ScriptGauge& g = gauges_[i];
    switch (sub) {
      case 1:
        g.width = static_cast<int16_t>(a);
        g.height = static_cast<int16_t>(b);
        break;
      case 2:
        g.x = static_cast<int16_t>(a);
        g.y = static_cast<int16_t>(b);
        break;
      case 3:
        g.tint = static_cast<int8_t>(a);
        break;
      case 4:
        g.maximum = static_cast<int16_t>(a);
        break;
      case 5:
        g.direction = static_cast<int16_t>(a);
        break;
      case 6:
        // The colour is packed with red highest: 0xFF8000 gives red 255, green 128, blue 0.
        g.red = static_cast<uint8_t>(a >> 16);
        g.green = static_cast<uint8_t>(a >> 8);
        g.blue = static_cast<uint8_t>(a);
        break;
      case 7:
        g.value = static_cast<int16_t>(a);
        break;
      case 8:
        // Takes a percentage of the current maximum, so sub 4 has to come first: with maximum 250,
        // 40 gives 250 * 40 / 100 = 100. A later change of the maximum does not rescale the value.
        g.value = static_cast<int16_t>(static_cast<int64_t>(a) * g.maximum / 100);
        break;
    }
  }
  return true;
}

void ScriptButtons::GgOn(int32_t n, int32_t /*ms*/) {
  ScriptGauge* g = Gauge(n);
  if (!g) {
    g_.messages.Show(Caption::kDebug, Sjis("gg コマンドのゲージ番号指定が間違っています。"));
    return;
  }
  if (g->direction > 3) {
    g_.messages.Show(Caption::kDebug, ScriptEngine::Format("ゲージ番号%dのゲージに設定された方向が不正です。",
                                                           {std::to_string(n)}));
    return;
  }
  // Directions 1 ... 3 pass the check above but draw nothing, and the gauge is not marked as
  // shown.
  if (g->direction != 0) return;
  // The earlier fill is wiped by the picture under the gauge, then the gauge is filled at once
  // (also when a duration is given: the fill is not animated).
  CBuffer& front = g_.screens.front().buffer();
  BlitCopy(g_.screens.back().buffer(), front, g->x, g->y, g->width, g->height, g->x, g->y);
  DrawGauge(front, *g);
  // From here on DrawGauges includes this gauge whenever it is called.
  g->shown = 1;
  CUBitBlt blt(g_.screens);
  blt.Add(g->x, g->y, g->x, g->y, g->width, g->height);
}

// Only clears the mark. Nothing is drawn here, so a fill already on the front screen stays until
// that area is painted again.
bool ScriptButtons::GgOff(int32_t n) {
  if (n != -1 && !Gauge(n)) return false;
  for (int i = 0; i < GaugeCount(); ++i)
    if (n == -1 || i == n) gauges_[i].shown = 0;
  return true;
}

}  // namespace nem
