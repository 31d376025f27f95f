// The engine's text part: the message windows, the font renderer, the text printer and the
// pictures every window shares, put together behind ITextSystem. The components know nothing of
// the engine; this class hands them the screens, the clock, the settings and the wait state, and
// writes the runner's `text` records when the printer stops.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_flags.h"
#include "core/engine_loop.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/platform.h"
#include "text/auto_skip.h"
#include "text/backlog.h"
#include "text/choices.h"
#include "text/flow_draw.h"
#include "text/message_window.h"
#include "text/text_printer.h"
#include "text/window_cells.h"

namespace nem {

class CAntiFont;
class FontCatalog;
class FontList;
class Graphics;
class Resources;

// The message font as `fnt` and the settings screen set it.
struct MessageFont {
  std::string face = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック
  int32_t size = 24;
  uint32_t colour = 0xFFFFFF;  // 0x00BBGGRR
  uint32_t edge = 0;           // edge width x 2^24 + edge colour
};

class TextSystem final : public ITextSystem, private PrinterHost {
 public:
  // `graphics` is the engine's pointer to its graphics object, set after the parts are made; it
  // is read from the first call on that needs the screens.
  TextSystem(platform::Platform& platform, EngineFlags& flags, Messages& messages, Resources& resources,
             IEngineLoop& loop, Graphics* const& graphics);
  ~TextSystem() override;
  TextSystem(const TextSystem&) = delete;
  TextSystem& operator=(const TextSystem&) = delete;

  // ---- ITextSystem ----
  bool AnyWindowShown() const override;
  bool AnyWindowHiddenByPlayer() const override;
  void ResetWindows() override;
  void ResetCurrentWindow() override;
  void ResetPrinterState() override;
  void ResetQuotation() override;
  void BuildFontList() override;
  void StartFontRenderer() override;
  void HoverUpdate() override;
  void RunPrinter() override;
  void OnDecidePress() override;
  bool OnDecideRelease() override;
  bool OnCancel() override;
  bool OnKey(uint32_t action) override;
  void OnWheel(int32_t delta) override;
  void MovePointerToFirstChoice() override;
  void ResetForTitle() override {}
  void StepCheck() override;
  void AttachModes(IModes& modes) override { modes_ = &modes; }
  bool HasCurrentWindow() const override;
  void SelectWindow(int number) override;
  void ShowCurrentWindow() override;
  void BeginText(const std::string& text, const std::string& speaker, int characters) override;
  void BeginChoice(const std::vector<std::string>& choices) override;
  void AddPendingLineBreak() override {}
  // The read-text mark of the current script position (also the printer's, at a page prompt).
  void MarkRead() override;
  void ClearBacklog() override {
    backlog_.Clear();
    loaded_entry_ = false;
  }
  void HomeCursor() override;
  void ClearPageText() override;
  bool CurrentWindowOpen() const override;
  void RestoreWindowLayer() override;
  void RedrawOpenWindowText() override;
  void MarkWindowsClosed() override;
  void AnimatePrompt() override;
  void DrawButtonCaption(CBuffer& dst, int32_t x, int32_t y, const std::string& caption) override;
  void DrawScreenText(CBuffer& dst, int32_t x, int32_t y, const std::string& text, int32_t size,
                      uint32_t colour) override;
  void ApplyTextSettings(const TextSettings& settings) override;
  std::string MessageFace() const override { return font_.face; }
  const FontList* Fonts() override;
  void ApplyMessageFont(const std::string& face_sjis, int opacity_percent) override;
  void DrawFaceName(CBuffer& dst, int32_t x, int32_t y, const std::string& face_sjis) override;

  // ---- the script commands ----
  // `fnt` size, text colour, edge width, edge colour.
  void Fnt(int32_t size, uint32_t colour, int32_t edge_width, uint32_t edge_colour);
  // `wnd` index (or count), sub-command, the rest.
  void Wnd(int32_t index, int32_t sub, std::span<const WndArg> args);
  // `wndon` / `wndoff`: the current window opened or closed, with a fade of `ms` (0: 100 ms for
  // the opening, no fade for the closing). The fade runs to its end before they return.
  void WndOn(int32_t ms);
  void WndOff(int32_t ms);
  // `cls` window n: its text cleared.
  void Cls(int32_t index);
  // `wbl` sub-command and values (sub-command 0 opens the backlog).
  void Wbl(int32_t sub, std::span<const WndArg> args);

  // ---- for the save file ----
  // What a save keeps of the text part, and how a load puts it back: the window table
  // (`windows()`: every window's words, its pictures' names in `frame.name`, `page_prompt.name`,
  // `pause_prompt.name`, the buttons' `picture.name` and `label.name`, and `current_index()`),
  // the printer's state, the message font, the waiting choices, and the voice of the page.
  //
  // A saved table with its current window; every picture named in it is loaded again (at the
  // position and frame the record keeps).
  void RestoreWindows(std::vector<MessageWindow> windows, int32_t current);
  // After a load has put everything back: the screen shows the windows, the page so far and a
  // waiting choice again.
  void RedrawAfterLoad();
  MessageWindows& windows() { return windows_; }
  // The printer's state (made by StartFontRenderer; call it after the engine's start-up).
  PrinterState& printer_state();
  const MessageFont& font() const { return font_; }
  // The waiting choice list (its records; empty when none waits) and its texts for the log.
  ChoiceTable& choices() { return choices_; }
  Backlog& backlog() { return backlog_; }
  AutoSkip& auto_skip() { return auto_; }
  // The voice of the page being read (kept for its backlog entry).
  const std::string& voice() const { return voice_; }
  void RestoreVoice(std::string voice) { voice_ = std::move(voice); }
  void RestoreFont(const MessageFont& font);
  // The printer exists (after the engine's start-up): the page can be saved and put back.
  bool started() const { return printer_ != nullptr; }

  // A page put back by a load (after RestoreWindows): the printer's page, read position, log
  // start and text log, whether the printer was in the middle of the page, the text-continues
  // flag, the voice of the page, the choice list that waits, and the saved wait state (the load's
  // fade gives it back to the engine; the prompt it names is shown again).
  struct LoadedPage {
    std::string page;
    uint32_t read = 0, log_start = 0;
    std::string log;
    bool active = false;
    bool text_continues = false;
    std::string voice;
    std::vector<ChoiceRecord> choices;
    uint32_t wait = 0;
  };
  // The page comes back as it was saved: the current window opens when the page shows text or a
  // choice, its cursor is laid out again from the page so far, the page so far goes into the
  // backlog as one page with its voice (so the voice can be played again at once; the finished
  // page takes that entry's place), and auto mode's deadline starts again.
  void RestorePage(LoadedPage page);

 private:
  // PrinterHost
  bool CurrentLineRead() override;
  // The read-text key of the current script position and whether `line` of it was read.
  std::string PositionKey() const;
  bool LineRead(std::string_view key, int32_t line) const;
  void SetWaitState(uint32_t wait) override;
  void RecomposeWindow(const MessageWindow& window) override;
  std::optional<std::string> StringVariable(std::string_view name) override;
  void PlayVoice(std::string_view file) override;
  void PrinterFinished() override;
  void QueueClearText() override;
  void AllowSaveLoad() override;
  void Present(const platform::Rect& rect) override;

  bool Ready() const { return printer_ != nullptr && graphics_ != nullptr; }
  WindowLook Look() const;
  void ApplyFont();
  void SyncSettings();
  void LogStop(const TextStop& stop);
  MessageLook ChoiceLook() const;
  platform::Point GamePointer() const;
  bool ChoiceWaits() const;
  bool DecideChoice();
  void DrawHighlight(int32_t old_index);
  Backlog::Context BacklogContext() const;
  // What an answer of the backlog asks for: drawing it, or closing it.
  void ApplyBacklog(const Backlog::Result& result);
  void DrawBacklog();
  // The decide at a prompt or while typing (the player's, or auto mode's when `automatic`).
  bool AdvanceText(bool automatic);
  bool ButtonsActive() const;
  int32_t ButtonUnderPointer() const;
  // A window button's command ("calllog", "startskip", "automode").
  void RunWindowCommand(std::string_view command);
  // The `skip` and `auto` records when the modes changed.
  void NoteModes();
  void LoadCells();
  bool LoadWindowPicture(ImageRecord& record, std::string_view name);
  // Every open window drawn on `dst` from the back screen (the picture without windows).
  void DrawOpenWindows(CBuffer& dst);
  // A fade of the current window run to its end; `with` and `without` are the two pictures.
  void RunFade(const WindowFade& fade);
  // Every picture composed again (back, window and front screen), then every open window with its
  // text; windows the player hid are shown again.
  void RedrawWindows();
  // A finished page into the backlog with the voice of the page.
  void AddFinishedPage(const std::string& page);

  platform::Platform& platform_;
  EngineFlags& flags_;
  Messages& messages_;
  Resources& resources_;
  IEngineLoop& loop_;
  Graphics* const& graphics_;

  MessageWindows windows_;
  WindowCells cells_;
  bool cells_loaded_ = false;
  MessageFont font_;
  std::unique_ptr<FontCatalog> catalog_;
  std::unique_ptr<CAntiFont> renderer_;
  std::unique_ptr<FontList> fonts_;
  std::unique_ptr<CAntiFont> face_renderer_;  // the settings screen's face names
  TextSettings text_settings_;
  std::unique_ptr<TextPrinter> printer_;
  ChoiceTable choices_;
  AutoSkip auto_;
  IModes* modes_ = nullptr;
  bool logged_skip_ = false, logged_auto_ = false;
  std::vector<std::string> choice_texts_;  // as the list was offered, for the `choice` record
  Backlog backlog_;
  std::string voice_;
  bool loaded_entry_ = false;  // the newest backlog entry is the page a load put back
};

}  // namespace nem
