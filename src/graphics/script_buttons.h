// The script buttons and gauges of the scenario (title screens, menus) and the button wait.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/image_record.h"
#include "platform/platform.h"

namespace nem {

class CBuffer;
class Graphics;
class ScriptEngine;

// The pixels under a button where it was last drawn onto the back screen.
struct ButtonPatch {
  int32_t x = 0, y = 0, w = 0, h = 0;
  std::vector<uint32_t> pixels;
  void Capture(const CBuffer& src, int32_t px, int32_t py, int32_t pw, int32_t ph);
  // Puts the pixels back when the button still has that place and size.
  void Restore(CBuffer& dst, int32_t px, int32_t py, int32_t pw, int32_t ph) const;
};

struct ScriptButton {
  ImageRecord picture;  // three frames stacked: normal, under the pointer, pressed
  uint8_t state = 0;    // 0 normal, 1 under the pointer, 2 pressed, 3 inactive
  std::string caption;  // Shift-JIS, at most 255 bytes; empty: none
  int16_t caption_x = 0, caption_y = 0;
  ButtonPatch under;
  bool HasPicture() const { return picture.HasPicture(); }
};

struct ScriptGauge {
  uint8_t red = 0, green = 0, blue = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;
  int8_t tint = 0;  // percent: 0 fills with the colour, > 0 raises, < 0 lowers the channels
  int32_t shown = 0;
  int16_t direction = 0;  // 0 left to right; 1 ... 3 draw nothing
  int16_t maximum = 0, value = 0;
  // Width of the filled part: width x value / maximum (0 when the maximum is 0).
  int32_t FilledWidth() const;
};

// The gauge fill on 32-bit pixels: the rectangle clipped to `dst`.
void FillGauge(CBuffer& dst, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green,
               uint8_t blue, int32_t tint);

class ScriptButtons {
 public:
  explicit ScriptButtons(Graphics& g) : g_(g) {}
  // Back to the title: the cancel result of the button wait becomes -1.
  void ResetForTitle() { cancel_result = -1; }

  // ---- composition hooks ----------------------------------------------------------------------
  // Draws every button that has a picture and is not inactive (frame = state, caption over it);
  // true when at least one was drawn. A full redraw of the sprites puts every button back to
  // normal first; the periodic update keeps the states, so that a button under the pointer or
  // held down keeps its look while something animates.
  bool Draw(CBuffer& dst, bool reset_states = true);
  // Fills every shown gauge onto `dst`.
  void DrawGauges(CBuffer& dst);
  // The button wait's pointer hover (wait state 64): states follow the pointer; redrawn and
  // presented when one changed.
  void HoverUpdate();
  // The reset step: every button's picture name emptied, state 3, caption emptied; every gauge
  // not shown.
  void Reset();

  // ---- the button wait's input ---------------------------------------------------------------
  // Press: true while the button wait runs (the press belongs to it). Release: true when a
  // button was chosen (`reg` := its number, the wait ends). Cancel: true when the cancel result
  // ended the wait (`reg` := the cancel result).
  bool OnDecidePress();
  bool OnDecideRelease();
  bool OnCancel();

  // ---- the commands ---------------------------------------------------------------------------
  // `btn` n, sub-command, a, b. False when the number is not in the table.
  bool Btn(int32_t n, int32_t sub, int32_t a, int32_t b);
  // `btnset` after its argument checks: loads the picture and places the button.
  void Set(int32_t n, std::string_view name, int32_t x, int32_t y, const std::string* caption,
           int32_t caption_x, int32_t caption_y);
  // `btnreset` / `btnoff` (n or -1): picture name and caption emptied, state 3.
  void Remove(int32_t n);
  // `btnon` (n or -1): addressed buttons with a picture get state 0.
  void Enable(int32_t n);
  // `gg` n, sub-command, a, b. False when the number is not in the table.
  bool Gg(int32_t n, int32_t sub, int32_t a, int32_t b);
  // `ggon` n, milliseconds (messages shown here).
  void GgOn(int32_t n, int32_t ms);
  // `ggoff` n or -1. False when the number is not in the table.
  bool GgOff(int32_t n);

  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  ScriptButton* Button(int n) { return n >= 0 && n < ButtonCount() ? &buttons_[n] : nullptr; }
  int GaugeCount() const { return static_cast<int>(gauges_.size()); }
  ScriptGauge* Gauge(int n) { return n >= 0 && n < GaugeCount() ? &gauges_[n] : nullptr; }
  // Saved games rebuild the tables with these.
  std::vector<ScriptButton>& buttons() { return buttons_; }
  std::vector<ScriptGauge>& gauges() { return gauges_; }

  int32_t cancel_result = -1;

 private:
  bool WaitActive() const;
  platform::Point GamePointer() const;
  void DrawButton(CBuffer& dst, ScriptButton& b);
  // The last button in table order (not inactive, with a picture) under the pointer; -1 none.
  int HitTest() const;
  bool Hit(const ScriptButton& b, int32_t px, int32_t py) const;
  // Buttons drawn again over the back screen, copied to the front and presented.
  void Redraw();
  void DrawGauge(CBuffer& dst, const ScriptGauge& g);

  Graphics& g_;
  std::vector<ScriptButton> buttons_;
  std::vector<ScriptGauge> gauges_;
};

// btn, gg, btnset, btnreset, btnon, btnoff, btnenable, btndisable, rbtn, ggon and ggoff.

}  // namespace nem
