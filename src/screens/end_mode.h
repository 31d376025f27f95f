// The ending list: which of the game's five endings the player has reached, as a text list over
// a background picture. An ending counts as reached when the global variable named after it is an
// integer holding 1. Decide or cancel closes it. Result 0, or -1 when the picture or a surface is
// missing or the window closed.
#pragma once

#include <memory>
#include <string_view>

#include "graphics/buffer.h"
#include "screens/prog_mode.h"

namespace nem {

class CAntiFont;
class FontCatalog;

class CEndMode final : public IProgMode {
 public:
  explicit CEndMode(ModeContext& context);
  ~CEndMode() override;

  int Execute();

  void Enter() override;
  void OnDecide() override { Close(ModeInput::kDecide); }
  void OnCancel() override { Close(ModeInput::kCancel); }

  // Whether the global variable `name` marks its ending reached.
  bool Reached(std::string_view name) const;

 private:
  void DrawList();
  void DrawRow(int32_t x, int32_t y, int32_t width, int32_t height, std::string_view text_utf8);
  void Close(ModeInput input);
  void Release();

  // The list's font, made when the list is first drawn.
  std::unique_ptr<FontCatalog> catalog_;
  std::unique_ptr<CAntiFont> font_;
  CBuffer secondary_, back_dib_, back_;
};

}  // namespace nem
