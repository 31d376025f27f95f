// The save screen's comment field: text typed through the platform's input method (committed
// UTF-8 and the composition in progress), kept as Shift-JIS of at most a given length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/win_hook.h"
#include "platform/platform.h"

namespace nem {

class CEditField : public IWinHook {
 public:
  CEditField(platform::Platform& platform, size_t max_bytes);
  ~CEditField() override;

  // Places the field (client coordinates); hidden and empty at first.
  void Create(int32_t x, int32_t y, int32_t width, int32_t height);
  // Showing starts text input over the field; hiding empties the text and stops it.
  void Show(bool shown);
  bool visible() const { return visible_; }

  const std::string& text() const { return text_; }  // Shift-JIS
  // Replaces the text (Shift-JIS); cut at the last whole character that fits.
  void SetText(std::string_view sjis);
  // The composition the input method shows, UTF-8, and its cursor.
  const std::string& composition() const { return composition_; }
  int32_t composition_cursor() const { return composition_cursor_; }

  // Adds committed text (UTF-8): each character that fits whole is appended; control
  // characters and characters without a Shift-JIS form are skipped.
  void Insert(std::string_view utf8);
  // Removes the last character (one or two bytes).
  void Backspace();

  // While shown: text input, editing and Backspace are the field's; Enter and Tab go on to the
  // screen that owns the field.
  intptr_t OnMessage(const platform::Message& message) override;

 private:
  platform::Platform& platform_;
  size_t max_bytes_;
  platform::Rect area_;
  bool visible_ = false;
  std::string text_;
  std::string composition_;
  int32_t composition_cursor_ = 0;
};

}  // namespace nem
