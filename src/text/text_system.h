// Message windows, the text printer, choices, backlog, auto mode and skip. Filled in by the text
// work; until then the calls do nothing.
#pragma once

#include <cstdint>

namespace nem {

class CNemBase;

class TextSystem {
 public:
  explicit TextSystem(CNemBase& nem) : nem_(nem) {}
  // Text mode: 0 idle, 1 typing, 2 instant, 4 skip read text, 8 skip everything.
  int text_mode = 1;
  bool AnyWindowShown() const { return false; }
  bool AnyWindowHiddenByPlayer() const { return false; }
  void ResetWindows() {}            // every window: column/line 0, cursor at margins, closed
  void ResetCurrentWindow() {}      // the current window only (load reset)
  void ResetPrinterState() {}       // quotation depth, auto deadline, character count, voice name
  void ResetQuotation() {}          // quotation depth only (load reset)
  void BuildFontList() {}
  void StartFontRenderer() {}
  void HoverUpdate() {}             // pointer over window buttons and choices
  void RunPrinter() {}              // the text printer (screen effect 75)
  void OnDecidePress() {}
  bool OnDecideRelease() { return false; }
  bool OnCancel() { return false; }
  bool OnKey(uint32_t action) { return false; }
  void OnWheel(int32_t delta) {}
  void MovePointerToFirstChoice() {}

  // Back to the title: backlog emptied, the current window's cursor at its margins, page text
  // emptied, read-text display flag 1.
  void ResetForTitle() {}
 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
