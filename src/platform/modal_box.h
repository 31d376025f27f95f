// The message box the desktop program draws itself, inside the game window: the layout, the
// picture and the answer logic, without any window system. The platform shows the picture over
// the game's and feeds the box the pointer and keys while it is up, so the window goes on being
// drawn and answering the window manager; a box that cannot be asked answers Negative().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace nem::platform {

class UiFont;

enum class BoxKey { kEnter, kSpace, kEscape, kLeft, kRight, kTab };

class ModalBox {
 public:
  // Texts in UTF-8. `icon_pixels` (icon_size squared BGRA, straight alpha) is drawn beside the
  // text when given; the font may lack a face (the box then has no letters but works).
  ModalBox(std::string caption, std::string text, BoxButtons buttons, UiFont& font,
           const std::vector<uint32_t>* icon_pixels = nullptr, int32_t icon_size = 0);

  // The answer of the box's buttons: the first is the positive one.
  int Positive() const;
  int Negative() const;  // Cancel, No, or the only OK

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  struct Button {
    Rect rect;  // box coordinates
    int id = 0;
    std::string label;
  };
  const std::vector<Button>& buttons() const { return buttons_; }
  int focused() const { return focus_; }
  // The wrapped lines of the text.
  const std::vector<std::string>& lines() const { return lines_; }

  // The box's BGRA picture, width() x height(), opaque; drawn again only after a change.
  const std::vector<uint32_t>& Pixels();
  bool dirty() const { return dirty_; }

  // Input in box coordinates. Each returns the answer once the box is answered, else 0. A
  // button answers when it is released over it after being pressed over it, and a key when it
  // is released after being pressed in the box, so no release of the answering key or button
  // reaches the game as a new press.
  int PointerMove(int32_t x, int32_t y);
  int PointerDown(int32_t x, int32_t y);
  int PointerUp(int32_t x, int32_t y);
  int KeyDown(BoxKey key);
  int KeyUp(BoxKey key);

  static constexpr int32_t kMaxTextWidth = 640;
  static constexpr int kMaxLines = 20;

 private:
  int ButtonAt(int32_t x, int32_t y) const;
  void Render();

  std::string caption_;
  std::vector<std::string> lines_;
  UiFont& font_;
  const std::vector<uint32_t>* icon_ = nullptr;
  int32_t icon_size_ = 0;
  std::vector<Button> buttons_;
  int32_t width_ = 0, height_ = 0, text_left_ = 0, text_top_ = 0;
  int focus_ = 0;
  int hover_ = -1, pressed_ = -1;  // button indices
  int key_armed_ = -1;             // the button a key press armed
  bool escape_armed_ = false;
  bool dirty_ = true;
  std::vector<uint32_t> pixels_;
};

// Splits UTF-8 text into lines no wider than `max_width` (at '\n' and, inside a line, before the
// character that would overflow); at most `max_lines`, the last one ending in "…" when cut.
std::vector<std::string> WrapText(const std::string& text, UiFont& font, int32_t max_width, int max_lines);

}  // namespace nem::platform
