// The text subsystem that does nothing: no window is ever shown and every call returns at once.
// The engine uses it until the text work plugs in its own, and tests use it so they never start
// the font renderer.
#pragma once

#include "core/text.h"

namespace nem {

class NullTextSystem : public ITextSystem {
 public:
  bool AnyWindowShown() const override { return false; }
  bool AnyWindowHiddenByPlayer() const override { return false; }
  void ResetWindows() override {}
  void ResetCurrentWindow() override {}
  void ResetPrinterState() override {}
  void ResetQuotation() override {}
  void BuildFontList() override {}
  void StartFontRenderer() override {}
  void HoverUpdate() override {}
  void RunPrinter() override {}
  void OnDecidePress() override {}
  bool OnDecideRelease() override { return false; }
  bool OnCancel() override { return false; }
  bool OnKey(uint32_t) override { return false; }
  void OnWheel(int32_t) override {}
  void MovePointerToFirstChoice() override {}
  void ResetForTitle() override {}
  void StepCheck() override {}
  void AttachModes(IModes&) override {}
  bool HasCurrentWindow() const override { return false; }
  void SelectWindow(int) override {}
  void ShowCurrentWindow() override {}
  void BeginText(const std::string&, const std::string&, int) override {}
  void BeginChoice(const std::vector<std::string>&) override {}
  void AddPendingLineBreak() override {}
  void MarkRead() override {}
  void ClearBacklog() override {}
  void HomeCursor() override {}
  void ClearPageText() override {}
  bool CurrentWindowOpen() const override { return false; }
  void RestoreWindowLayer() override {}
  void RedrawOpenWindowText() override {}
  void MarkWindowsClosed() override {}
  void AnimatePrompt() override {}
  void DrawButtonCaption(CBuffer&, int32_t, int32_t, const std::string&) override {}
};

}  // namespace nem
