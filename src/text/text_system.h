// Message windows, the text printer, choices, backlog, auto mode and skip. Filled in by the text
// work; until then the calls do nothing.
#pragma once

#include <cstdint>
#include <vector>
#include <string>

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
  // Back to the title: the read-text display flag becomes 1.
  void ResetForTitle() {}
  // The interpreter's calls (script engine): the current message window, story text and choices.
  bool HasCurrentWindow() const { return has_current_window; }
  void SelectWindow(int number) {}
  void ShowCurrentWindow() {}       // shown first when hidden
  // A story line for the printer: the text with its escapes, the speaker, double-byte count.
  void BeginText(const std::string& text, const std::string& speaker, int characters) { last_text = text; }
  void BeginChoice(const std::vector<std::string>& choices) { last_choices = choices; }
  // Until the windows exist: whether a window counts as current (tests set it), and the last
  // story text and choices handed over.
  bool has_current_window = false;
  std::string last_text;
  std::vector<std::string> last_choices;
  void AddPendingLineBreak() {}     // an empty script line in play mode 2
  void MarkRead() {}                // the read-text mark of the current script position
  void ClearBacklog() {}
  void HomeCursor() {}              // current window: cursor at its margins, column and line 0
  void ClearPageText() {}

  // Composition hooks (filled in by the text work).
  bool CurrentWindowOpen() const { return false; }
  // Puts the message-window layer back on the front screen after the back screen was copied there.
  void RestoreWindowLayer() {}
  // The current window's text drawn again when the window is open (after a cut).
  void RedrawOpenWindowText() {}
  // Every message window marked closed (state 2) before a transition.
  void MarkWindowsClosed() {}
  // The prompt animation of the current window, run by the periodic update.
  void AnimatePrompt() {}
  // A script button's caption at (x, y) on `dst` in the message font: the edge colour eight
  // times around the position, offset by the edge width, then the text colour.
  void DrawButtonCaption(class CBuffer& dst, int32_t x, int32_t y, const std::string& caption) {}
 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
