// What the engine asks of the text subsystem: message windows, the text printer, choices, the
// backlog, auto mode and skip. The text mode itself lives in EngineFlags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nem {

class CBuffer;
class FontList;
class IModes;

// The player's settings the text part reads (the settings screen changes them).
struct TextSettings {
  int32_t text_speed = 3;  // 0, 1, 2 paced, 3 at once
  bool skip_read_only = true;
  int32_t auto_ms_per_char = 50;  // auto mode: a page waits ms x characters plus seconds
  int32_t auto_page_seconds = 1;
  bool voice_cut = false;    // the voice stops when the text advances
  int32_t voice_groups = 3;  // bit 0 first group, bit 1 second group of voices on
};

class ITextSystem {
 public:
  virtual ~ITextSystem() = default;

  virtual bool AnyWindowShown() const = 0;
  virtual bool AnyWindowHiddenByPlayer() const = 0;
  virtual void ResetWindows() = 0;        // every window: column/line 0, cursor at margins, closed
  virtual void ResetCurrentWindow() = 0;  // the current window only (load reset)
  virtual void ResetPrinterState() = 0;   // quotation depth, auto deadline, character count, voice name
  virtual void ResetQuotation() = 0;      // quotation depth only (load reset)
  virtual void BuildFontList() = 0;
  virtual void StartFontRenderer() = 0;
  virtual void HoverUpdate() = 0;  // pointer over window buttons and choices
  virtual void RunPrinter() = 0;   // the text printer (screen effect 75)
  virtual void OnDecidePress() = 0;
  virtual bool OnDecideRelease() = 0;
  virtual bool OnCancel() = 0;
  virtual bool OnKey(uint32_t action) = 0;
  virtual void OnWheel(int32_t delta) = 0;
  virtual void MovePointerToFirstChoice() = 0;
  // Back to the title: the read-text display flag becomes 1.
  virtual void ResetForTitle() = 0;
  // Once per engine step, before the script runs: auto mode's advance at a prompt, and the page
  // cleared when skipping passes a page prompt.
  virtual void StepCheck() {}
  // The system screens the window buttons open (save, load, settings, status, quick save and
  // load); given once the engine has made them.
  virtual void AttachModes(IModes& modes) { (void)modes; }

  // The interpreter's calls: the current message window, story text and choices.
  virtual bool HasCurrentWindow() const = 0;
  virtual void SelectWindow(int number) = 0;
  virtual void ShowCurrentWindow() = 0;  // shown first when hidden
  // A story line for the printer: the text with its escapes, the speaker, double-byte count.
  virtual void BeginText(const std::string& text, const std::string& speaker, int characters) = 0;
  virtual void BeginChoice(const std::vector<std::string>& choices) = 0;
  virtual void AddPendingLineBreak() = 0;  // an empty script line in play mode 2
  virtual void MarkRead() = 0;             // the read-text mark of the current script position
  virtual void ClearBacklog() = 0;
  virtual void HomeCursor() = 0;  // current window: cursor at its margins, column and line 0
  virtual void ClearPageText() = 0;

  // The composition's calls.
  virtual bool CurrentWindowOpen() const = 0;
  // Puts the message-window layer back on the front screen after the back screen was copied there.
  virtual void RestoreWindowLayer() = 0;
  // The current window's text drawn again when the window is open (after a cut).
  virtual void RedrawOpenWindowText() = 0;
  // After a load's fade: the saved game's text-continues flag (the end-of-text escape without a
  // prompt) comes back.
  virtual void RestoreTextContinues(int32_t value) {}
  // Every message window marked closed (state 2) before a transition.
  virtual void MarkWindowsClosed() = 0;
  // The prompt animation of the current window, run by the periodic update.
  virtual void AnimatePrompt() = 0;
  // A script button's caption at (x, y) on `dst` in the message font: the edge colour eight
  // times around the position, offset by the edge width, then the text colour.
  virtual void DrawButtonCaption(CBuffer& dst, int32_t x, int32_t y, const std::string& caption) = 0;
  // A system screen's text (Shift-JIS) with the top left of its first cell at (x, y) on `dst`, in
  // the "ＭＳ ゴシック" face of `size` pixels and `colour` (0x00BBGGRR); the message font stays.
  virtual void DrawScreenText(CBuffer& dst, int32_t x, int32_t y, const std::string& text, int32_t size,
                              uint32_t colour) {
    (void)dst, (void)x, (void)y, (void)text, (void)size, (void)colour;
  }

  // The settings screen's calls. The text speed, skip, auto-mode and voice settings take effect
  // at once.
  virtual void ApplyTextSettings(const TextSettings& settings) { (void)settings; }
  // The message font's face (Shift-JIS), and the faces the player may choose from (null: none).
  virtual std::string MessageFace() const { return {}; }
  virtual const FontList* Fonts() { return nullptr; }
  // A new face and window opacity: the message font is made again and the open window redrawn
  // with its text.
  virtual void ApplyMessageFont(const std::string& face_sjis, int opacity_percent) {
    (void)face_sjis, (void)opacity_percent;
  }
  // The face's name written in that face, 24 pixels high, in white at (x, y) of `dst`.
  virtual void DrawFaceName(CBuffer& dst, int32_t x, int32_t y, const std::string& face_sjis) {
    (void)dst, (void)x, (void)y, (void)face_sjis;
  }
};

}  // namespace nem
