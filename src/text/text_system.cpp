/*
 * Joins the window table, the text printer, choices, backlog and auto/skip to the engine's flags,
 * screens, sound and effect queue. A story line enters through BeginText, is typed by repeated
 * RunPrinter calls, moves on through AdvanceText, and its finished page goes to the backlog. The
 * parts meet in flags_.wait_state, which says what the engine waits for, and flags_.text_mode,
 * which is copied into the printer or auto_ before a call and back afterwards. StartFontRenderer
 * has to create the printer before text can be shown. Many drawing helpers change only the front
 * screen and leave presenting to their caller.
 */
#include "text/text_system.h"

#include <algorithm>

#include "core/modes.h"
#include "core/persist.h"
#include "graphics/blit.h"
#include "graphics/graphics.h"
#include "graphics/image_loader.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "script/script_engine.h"
#include "text/anti_font.h"
#include "text/font_catalog.h"
#include "text/font_list.h"

namespace nem {

namespace {

constexpr int32_t kScreenW = 1280, kScreenH = 720;
// A Rect holds left, top, right and bottom edges, not a size. The two agree here only because the
// origin is 0, 0; Cls shows the general form.
constexpr platform::Rect kWholeScreen{0, 0, kScreenW, kScreenH};
// The wait states the window fades keep or set.
constexpr uint32_t kWaitFading = 1, kWaitVoiceFade = 0x10000, kWaitVoiceFadeRunning = 0x20000,
                   kWaitBacklogMark = 0x80000000u;
// The name plate sits at this offset from the window's corner.
constexpr int32_t kPlateX = 222, kPlateY = 63;
// The input actions the engine hands to OnKey (the input manager's numbers).
constexpr uint32_t kActionUp = 4, kActionDown = 8, kActionControl = 128;

}  // namespace

// Several parts get callbacks that capture `this`, so they are bound to this object's address and
// a copied or moved TextSystem would leave them calling the old one. Graphics arrives as a
// reference to a pointer because it may still be null at this point.
TextSystem::TextSystem(platform::Platform& platform, EngineFlags& flags, Messages& messages,
                       Resources& resources, IEngineLoop& loop, Graphics* const& graphics)
    : platform_(platform),
      flags_(flags),
      messages_(messages),
      resources_(resources),
      loop_(loop),
      graphics_(graphics),
      windows_(platform.dialogs(), [this](ImageRecord& record,
                                          std::string_view name) { return LoadWindowPicture(record, name); }),
      choices_(platform.dialogs(), [this](int32_t x, int32_t y) { loop_.MovePointer(x, y); }),
      auto_(platform.dialogs(), [this](std::string_view key, int32_t line) { return LineRead(key, line); }),
      backlog_(
          platform.dialogs(),
          [this](ImageRecord& record, std::string_view name) { return LoadWindowPicture(record, name); },
          [this](std::string_view file) {
            // Replaying from the backlog goes straight to the sound channel and not through
            // PlayVoice below, because that would overwrite voice_, the voice that belongs to the
            // page now being printed.
            if (graphics_) graphics_->sound.PlayVoice(std::string(file));
          }) {
  // Auto mode's pace until the settings screen sets one: 50 ms a character and a second more,
  // three seconds at least.
  auto_.settings().ms_per_char = 50;
  auto_.settings().base_s = 1;
  // ApplyTextSettings later replaces the two values above but leaves this minimum as it is.
  auto_.settings().min_s = 3;
}

// Defined here because destroying the unique_ptr members needs their complete types, which this
// file includes.
TextSystem::~TextSystem() = default;

// ---- start-up and settings ------------------------------------------------------------------

void TextSystem::BuildFontList() {
  // The catalogue is kept once made, as the renderers take their lookup from it. The list is
  // replaced on each call, so a pointer handed out earlier by Fonts() is no longer valid after
  // another BuildFontList.
  if (!catalog_) catalog_ = std::make_unique<FontCatalog>();
  fonts_ = std::make_unique<FontList>();
  fonts_->Enumerate(*catalog_);
}

const FontList* TextSystem::Fonts() {
  if (!fonts_) BuildFontList();
  return fonts_.get();
}

void TextSystem::ApplyTextSettings(const TextSettings& settings) {
  text_settings_ = settings;
  auto_.settings().ms_per_char = settings.auto_ms_per_char;
  auto_.settings().base_s = settings.auto_page_seconds;
  auto_.skip_read_only = settings.skip_read_only;
  auto_.cut_voice_on_advance = settings.voice_cut;
  if (!printer_) return;
  printer_->settings().text_speed = settings.text_speed;
  printer_->settings().skip_read_only = settings.skip_read_only;
}

void TextSystem::ApplyMessageFont(const std::string& face_sjis, int opacity_percent) {
  font_.face = face_sjis;
  // The opacity has to be stored before ApplyFont, since SyncSettings and Look read it from
  // persist. The redraw at the end lays the page out again in the new face, but only on the front
  // screen; presenting it is left to the caller.
  if (graphics_) graphics_->persist.window_opacity = opacity_percent;
  ApplyFont();
  RedrawOpenWindowText();
}

void TextSystem::DrawFaceName(CBuffer& dst, int32_t x, int32_t y, const std::string& face_sjis) {
  if (!catalog_) catalog_ = std::make_unique<FontCatalog>();
  // Face samples have a renderer of their own, so drawing a list of fonts does not change the face
  // and size selected for the messages.
  if (!face_renderer_) face_renderer_ = std::make_unique<CAntiFont>(platform_.dialogs(), catalog_->Lookup());
  FontDescription description;
  description.height = 24;
  description.face = face_sjis;
  face_renderer_->SetFont(description);
  face_renderer_->DrawText(dst, x, y, face_sjis, 0xFFFFFF);
}

void TextSystem::StartFontRenderer() {
  // Does nothing before graphics exists or when a printer is already there, so it may be called
  // repeatedly. The printer keeps references to the renderer and to both screen buffers, so
  // renderer_ must not be replaced while printer_ lives.
  if (printer_ || !graphics_) return;
  if (!catalog_) catalog_ = std::make_unique<FontCatalog>();
  renderer_ = std::make_unique<CAntiFont>(platform_.dialogs(), catalog_->Lookup());
  printer_ = std::make_unique<TextPrinter>(*renderer_, windows_, graphics_->screens.front().buffer(),
                                           std::as_const(graphics_->screens).back().buffer(),
                                           platform_.dialogs(), static_cast<PrinterHost&>(*this));
  // A font chosen before the renderer existed was only remembered in font_; this is where it takes
  // effect.
  ApplyFont();
}

void TextSystem::ApplyFont() {
  if (!renderer_) return;
  SelectMessageFont(*renderer_, font_.face, font_.size);
  SyncSettings();
}

void TextSystem::RestoreFont(const MessageFont& font) {
  font_ = font;
  ApplyFont();
}

// Brings the printer's settings and its copy of the text mode up to date; callers run it just
// before they use the printer, because the script or the input may have changed them since.
void TextSystem::SyncSettings() {
  if (!printer_) return;
  PrinterSettings& s = printer_->settings();
  s.colour = font_.colour;
  s.edge_colour = font_.edge & 0xFFFFFFu;
  // The edge packs the width into the top byte and the colour into the rest: 0x02FF0000 gives
  // width 2 and colour 0xFF0000.
  s.edge_width = static_cast<int32_t>(font_.edge >> 24);
  s.opacity_percent = graphics_->persist.window_opacity;
  s.play_mode = flags_.play_mode;
  // Until the shared pictures are loaded the width is 0, and the plate keeps the default size from
  // PrinterSettings.
  if (cells_.name_width() > 0) {
    s.plate_width = cells_.name_width();
    s.plate_height = cells_.name_height();
  }
  // The engine's text mode is the one the interpreter and the input change; the printer works on
  // its copy between the calls.
  printer_->state().text_mode = flags_.text_mode;
}

// Gathers what drawing a window depends on at this moment. The result points into cells_ and the
// back screen, so it is meant for immediate use and not for keeping. It reads graphics_ unchecked;
// callers make sure of it first.
WindowLook TextSystem::Look() const {
  WindowLook look;
  look.opacity_percent = graphics_->persist.window_opacity;
  look.game_active = platform_.display().IsActive();
  platform::Point p = flags_.pointer;
  loop_.ClientToGame(p);
  look.pointer_x = p.x;
  look.pointer_y = p.y;
  look.play_mode = flags_.play_mode;
  look.auto_mode = auto_.settings().on;
  look.name_plate = cells_.name_window.empty() ? nullptr : &cells_.name_window;
  if (cells_.name_width() > 0) {
    look.name_width = cells_.name_width();
    look.name_height = cells_.name_height();
  }
  look.clean = &std::as_const(graphics_->screens).back().buffer();
  return look;
}

void TextSystem::Fnt(int32_t size, uint32_t colour, int32_t edge_width, uint32_t edge_colour) {
  // The parts are added, so the colour must fit in the low 24 bits: width 2 and colour 0x0000FF
  // give 0x020000FF, while a larger colour would spill into the width.
  const uint32_t edge = (static_cast<uint32_t>(edge_width) << 24) + edge_colour;
  // An edge width of 0 means that the present edge stays, so edge_colour is then ignored both in
  // this comparison and below. When nothing changes, selecting the font again is avoided.
  if (size == font_.size && colour == font_.colour && (edge_width == 0 || edge == font_.edge)) return;
  font_.size = size;
  font_.colour = colour;
  if (edge_width != 0) font_.edge = edge;
  ApplyFont();
}

void TextSystem::LoadCells() {
  if (cells_loaded_) return;
  // Set before the load, so a picture that cannot be read is not tried again, with its messages,
  // by each later table command.
  cells_loaded_ = true;
  cells_.Load([this](std::string_view name) { return resources_.ReadPictureFile(name); },
              platform_.dialogs());
}

bool TextSystem::LoadWindowPicture(ImageRecord& record, std::string_view name) {
  if (!graphics_) return false;
  return graphics_->images.LoadImageByName(record, name, 0, resources_.archive(kArcGrp), 0, 0);
}

// ---- the window table -------------------------------------------------------------------------

void TextSystem::Wnd(int32_t index, int32_t sub, std::span<const WndArg> args) {
  // The shared pictures are read with the first table: a game that never makes windows needs
  // none of them.
  if (sub < 1 || sub == 3 || sub > 9) LoadCells();
  // Before graphics exists there is no stored opacity, and 100 is passed instead.
  windows_.Wnd(index, sub, args, graphics_ ? graphics_->persist.window_opacity : 100);
}

bool TextSystem::AnyWindowShown() const {
  return windows_.AnyOpen();
}
bool TextSystem::AnyWindowHiddenByPlayer() const {
  return windows_.AnyHidden();
}
bool TextSystem::HasCurrentWindow() const {
  return windows_.current_index() >= 0;
}
void TextSystem::SelectWindow(int number) {
  windows_.Select(number);
}

// A true result also promises that the current index is valid. Code that dereferences
// windows_.current() after this test, directly or through ButtonsActive and ChoiceWaits, depends
// on that.
bool TextSystem::CurrentWindowOpen() const {
  const int32_t i = windows_.current_index();
  return i >= 0 && windows_.at(static_cast<size_t>(i)).state == MessageWindow::kOpen;
}

void TextSystem::ResetWindows() {
  windows_.ResetAll();
}

void TextSystem::ResetCurrentWindow() {
  if (MessageWindow* w = windows_.current()) w->HomeCursor();
}

void TextSystem::HomeCursor() {
  ResetCurrentWindow();
}

// Resets only the count of open quotation marks and the name buffer; the page, its read position
// and the log stay.
void TextSystem::ResetPrinterState() {
  if (!printer_) return;
  PrinterState& s = printer_->state();
  s.quotation = 0;
  s.name.clear();
}

void TextSystem::ResetQuotation() {
  if (printer_) printer_->state().quotation = 0;
}

// Dereferences the printer without a test, so StartFontRenderer must have succeeded before this is
// called.
PrinterState& TextSystem::printer_state() {
  return printer_->state();
}

void TextSystem::ShowCurrentWindow() {
  MessageWindow* w = windows_.current();
  // Only a window the player hid is brought back; a closed one stays closed. The redraw presents
  // its own result, so no further Present is needed.
  if (!w || w->state != MessageWindow::kHidden || !Ready()) return;
  w->state = MessageWindow::kOpen;
  printer_->RedrawPage(std::nullopt, true);
}

// Windows are drawn in table order, so where two overlap the later index lies on top. One look
// serves the whole pass, which keeps pointer and opacity the same for all of them.
void TextSystem::DrawOpenWindows(CBuffer& dst) {
  const WindowLook look = Look();
  const CBuffer& back = std::as_const(graphics_->screens).back().buffer();
  for (size_t i = 0; i < windows_.size(); ++i) {
    const MessageWindow& w = windows_.at(i);
    if (w.state == MessageWindow::kOpen) MessageWindows::DrawWindow(back, w, dst, look);
  }
}

// Puts back whatever belongs over the picture on the front screen: the open backlog, or else
// windows, then page text, then waiting choices. The order matters because each layer is drawn
// over the one before. Nothing is presented here, so callers can combine it with other drawing and
// present once.
void TextSystem::RestoreWindowLayer() {
  if (!Ready()) return;
  if (backlog_.is_open()) {
    // The backlog stands over the picture in place of the windows while it is open.
    const platform::Point p = GamePointer();
    backlog_.Draw(std::as_const(graphics_->screens).back().buffer(), graphics_->screens.front().buffer(),
                  ChoiceLook(), p.x, p.y);
    return;
  }
  if (!windows_.AnyOpen()) return;
  DrawOpenWindows(graphics_->screens.front().buffer());
  if (CurrentWindowOpen()) printer_->RedrawPage(std::nullopt, false);
  if (ChoiceWaits()) choices_.DrawAll(graphics_->screens.front().buffer(), *windows_.current(), ChoiceLook());
}

void TextSystem::RedrawOpenWindowText() {
  RestoreWindowLayer();
}

// Changes the table only; the windows' pixels remain on the screens until something redraws them.
void TextSystem::MarkWindowsClosed() {
  for (size_t i = 0; i < windows_.size(); ++i) windows_.at(i).state = MessageWindow::kClosed;
}

void TextSystem::RestoreWindows(std::vector<MessageWindow> windows, int32_t current) {
  // A table from a save needs the shared pictures (the name plate and the cells) as a table made
  // by `wnd` does: a fresh run that loads before its first `wnd` has not read them yet.
  if (!windows.empty()) LoadCells();
  // The saved records hold the names and placements; the pixels are read again.
  auto reload = [this](ImageRecord& record) {
    if (record.name.empty()) return;
    ImageRecord loaded;
    // A picture that cannot be read leaves an empty record, so no stale name or placement remains
    // for it.
    if (!LoadWindowPicture(loaded, record.name)) {
      record = ImageRecord{};
      return;
    }
    // Loading fills a fresh record, so the saved position and frame are carried over before it
    // replaces the old one; otherwise the window's pictures would lose their places.
    loaded.x = record.x;
    loaded.y = record.y;
    loaded.frame = record.frame;
    record = std::move(loaded);
  };
  for (MessageWindow& w : windows) {
    reload(w.frame);
    reload(w.page_prompt);
    reload(w.pause_prompt);
    for (WindowButton& b : w.buttons) {
      reload(b.picture);
      reload(b.label);
    }
  }
  windows_.Restore(std::move(windows), current);
}

void TextSystem::RedrawAfterLoad() {
  if (!Ready()) return;
  SyncSettings();
  if (CurrentWindowOpen()) printer_->RedrawPage(std::nullopt, false);
  RestoreWindowLayer();
  // The steps above draw to the front screen without presenting, so the restored page appears in
  // one go.
  graphics_->screens.Present(kWholeScreen);
}

void TextSystem::AddFinishedPage(const std::string& page) {
  // The page goes into the backlog, marked as a page of its own. A page a load put back was
  // entered as it stood then; the finished page replaces it instead of repeating its start.
  if (loaded_entry_ && backlog_.size() > 0) backlog_.DropLast();
  loaded_entry_ = false;
  // The mark is two characters, a backslash and an f, and a page that already ends with one gets
  // no second. voice_ is emptied afterwards so that a following page without a voice does not
  // inherit this one.
  backlog_.AddPage(EndsWithPageMark(page) ? page : page + "\\f", voice_);
  voice_.clear();
}

void TextSystem::RestorePage(LoadedPage loaded) {
  if (!Ready()) return;
  const uint32_t now = loop_.Ticks();
  PrinterState& s = printer_->state();
  // The saved values are brought into range in this order: the page is cut to 65535 bytes, the
  // read position to the page's length, and the log start to the read position. With log_start
  // never beyond the page, the substr further down cannot throw.
  s.page = std::move(loaded.page);
  s.page.resize(std::min(s.page.size(), PrinterState::kBufferSize - 1));
  s.read = std::min<uint32_t>(loaded.read, static_cast<uint32_t>(s.page.size()));
  s.log_start = std::min(loaded.log_start, s.read);
  s.log = std::move(loaded.log);
  s.log.resize(std::min(s.log.size(), PrinterState::kBufferSize - 1));
  s.name.clear();
  s.quotation = 0;
  s.text_continues = loaded.text_continues;
  s.active = loaded.active;
  s.wait = loaded.wait;
  s.last_char_ms = now;
  voice_ = loaded.voice.substr(0, std::min(loaded.voice.size(), Backlog::kVoiceBytes));
  // The prompt is not saved on its own but follows from the wait state: 8 brings back the pause
  // prompt, 16 the page prompt, and other values none.
  printer_->RestorePrompt(loaded.wait == TextPrinter::kWaitPause  ? PromptKind::kPause
                          : loaded.wait == TextPrinter::kWaitPage ? PromptKind::kPage
                                                                  : PromptKind::kNone,
                          now);

  choices_.Restore(loaded.choices, -1);
  // The texts are rebuilt from the restored records, because DecideChoice logs them as the options
  // once the player decides.
  choice_texts_.clear();
  for (const ChoiceRecord& c : choices_.records()) choice_texts_.push_back(c.text);

  const std::string entry = flags_.play_mode == kPlayNovel ? s.page.substr(s.log_start) : s.log;
  // The flag is set only when an entry really goes in. Otherwise AddFinishedPage would later drop
  // an older page that has nothing to do with the load.
  loaded_entry_ = false;
  if (!entry.empty()) {
    backlog_.AddPage(entry, voice_);
    loaded_entry_ = true;
  }
  // The log is Shift-JIS, where a full-width character takes two bytes, so half the length
  // estimates the characters: 40 bytes count as 20. The two-byte line-end escapes count as one
  // each, and single-byte characters as half.
  auto_.OnStoryLine(now, static_cast<int>(s.log.size() / 2));

  for (size_t i = 0; i < windows_.size(); ++i) windows_.at(i).HomeCursor();
  MessageWindow* w = windows_.current();
  if (!w) return;
  const bool text_wait = loaded.wait == TextPrinter::kWaitPause || loaded.wait == TextPrinter::kWaitPage ||
                         loaded.wait == kWaitChoice || loaded.wait == TextPrinter::kWaitTyping;
  // With no printed text, no choices and no wait that belongs to text, the current window keeps
  // the state it was restored with and is not opened.
  if (printer_->PageSoFar().empty() && choices_.count() == 0 && !text_wait) return;
  // The window shows the page: its cursor is laid out again by printing the page so far.
  w->state = MessageWindow::kOpen;
  SyncSettings();
  printer_->RedrawPage(std::nullopt, false);
}

// ---- opening and closing ----------------------------------------------------------------------

void TextSystem::RunFade(const WindowFade& fade) {
  // Runs the whole fade before returning, pumping messages in its own loop. It needs a current
  // window, which both callers have after a successful Open or Close.
  CBuffer& front = graphics_->screens.front().buffer();
  const CBuffer& back = std::as_const(graphics_->screens).back().buffer();
  const MessageWindow& w = *windows_.current();
  CBuffer without, with;
  if (without.Create(CBuffer::kMemory, kScreenH, kScreenW, nullptr) != CBuffer::kOk ||
      with.Create(CBuffer::kMemory, kScreenH, kScreenW, nullptr) != CBuffer::kOk) {
    // No memory for the two pictures: the window opens or closes at once.
    if (fade.opening) {
      RecomposeWindow(w);
    } else {
      BlitCopy(back, front, w.x, w.y, w.width, w.height, w.x, w.y);
    }
    graphics_->screens.Present(kWholeScreen);
    return;
  }
  // The picture without the current window: the front screen with the window's area (and its
  // name plate's) taken from the picture without windows; with it: that, and the window drawn.
  BlitCopy(front, without, 0, 0, kScreenW, kScreenH, 0, 0);
  const WindowLook look = Look();
  // The plate's area is copied separately because its size does not depend on the window's, so it
  // may reach beyond the window's edge.
  BlitCopy(back, without, w.x + kPlateX, w.y + kPlateY, look.name_width, look.name_height, w.x + kPlateX,
           w.y + kPlateY);
  BlitCopy(back, without, w.x, w.y, w.width, w.height, w.x, w.y);
  BlitCopy(without, with, 0, 0, kScreenW, kScreenH, 0, 0);
  // The open state is set on a copy, so the table's record stays as Open or Close left it.
  MessageWindow drawn = w;
  drawn.state = MessageWindow::kOpen;
  MessageWindows::DrawWindow(back, drawn, with, look);

  uint32_t& wait = flags_.wait_state;
  // Only the two marked bits survive the fade. With 0x80000000 on entry, wait becomes 1 during the
  // fade and 0x80000000 again after it. With 0x10000 it becomes 0x20000, which the mask at the end
  // lets through if it is still set. An ordinary wait such as 128 is not restored and ends as 0.
  const uint32_t kept = wait & (kWaitBacklogMark | kWaitVoiceFadeRunning);
  wait = wait == kWaitVoiceFade ? kWaitVoiceFadeRunning : kWaitFading;
  // Input can be handled while messages are pumped, so saving and loading are shut off until the
  // fade is over.
  flags_.SetSaveLoadAllowedInNormalPlay(0);
  uint32_t last = 0;
  bool first = true;
  for (;;) {
    const uint32_t now = loop_.Ticks();
    // Asked on every pass: Ctrl pressed while the window fades ends the fade.
    const bool skipping = IsSkipping(flags_.text_mode);
    const bool no_effects = graphics_->scene.screen_effects_off == 1;
    if (fade.Finished(now, skipping, no_effects, loop_.ControlHeld())) break;
    // The first picture is drawn at once, later ones at least 33 ms apart, about 30 a second. The
    // unsigned difference stays right when the millisecond clock wraps around.
    if (first || now - last >= 33) {
      first = false;
      last = now;
      fade.Compose(without, with, graphics_->screens.front().buffer(), now);
      graphics_->screens.Present(kWholeScreen);
    }
    // A false result leaves the loop early; the copies below still put the final picture on the
    // screens.
    if (!loop_.PumpMessage()) break;
  }
  const CBuffer& result = fade.opening ? with : without;
  // Whatever ended the loop, the finished picture replaces the last blended one, on the window
  // screen as well, so both agree on whether the window is there.
  BlitCopy(result, graphics_->screens.front().buffer(), 0, 0, kScreenW, kScreenH, 0, 0);
  BlitCopy(result, graphics_->screens.window().buffer(), 0, 0, kScreenW, kScreenH, 0, 0);
  wait = (wait & (kWaitBacklogMark | kWaitVoiceFadeRunning)) | kept;
  if (wait == kWaitFading) wait = 0;
  flags_.SetSaveLoadAllowedInNormalPlay(1);
  graphics_->screens.Present(kWholeScreen);
}

void TextSystem::WndOn(int32_t ms) {
  WindowFade fade;
  // Open runs first in the condition, so the table is updated even when nothing can be drawn yet.
  // A negative time counts as 0.
  if (!windows_.Open(loop_.Ticks(), static_cast<uint32_t>(std::max(ms, 0)), fade) || !Ready()) return;
  RunFade(fade);
}

void TextSystem::WndOff(int32_t ms) {
  WindowFade fade;
  bool closed = false;
  // Close runs before the Ready test for the same reason as in WndOn. It reports either a fade to
  // run or a window that closed at once; in the second case only the picture behind the window and
  // its plate has to be put back.
  const bool faded = windows_.Close(loop_.Ticks(), static_cast<uint32_t>(std::max(ms, 0)), fade, closed);
  if (!Ready()) return;
  if (faded) {
    RunFade(fade);
  } else if (closed) {
    const MessageWindow& w = *windows_.current();
    const WindowLook look = Look();
    const CBuffer& back = std::as_const(graphics_->screens).back().buffer();
    CBuffer& front = graphics_->screens.front().buffer();
    BlitCopy(back, front, w.x + kPlateX, w.y + kPlateY, look.name_width, look.name_height, w.x + kPlateX,
             w.y + kPlateY);
    BlitCopy(back, front, w.x, w.y, w.width, w.height, w.x, w.y);
    graphics_->screens.Present(kWholeScreen);
  }
  flags_.SetSaveLoadAllowedInNormalPlay(1);
}

void TextSystem::Cls(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= windows_.size()) return;
  if (!Ready()) return;
  // A picture changed since the last transition: the screens are composed again first, so the
  // cleared window stands on the picture as the script has it now.
  const bool recompose = flags_.picture_change != 0;
  if (recompose) {
    RedrawWindows();
    flags_.picture_change = 0;
  }
  MessageWindow& w = windows_.at(static_cast<size_t>(index));
  if (index == windows_.current_index()) {
    SyncSettings();
    // For the current window the printer clears the page, which also empties the log and the name
    // and rewinds the page. Another window has no printer state, so its cursor and its drawing are
    // enough.
    printer_->ClearPage();
  } else {
    w.HomeCursor();
    if (w.state == MessageWindow::kOpen) RecomposeWindow(w);
  }
  if (recompose) {
    graphics_->screens.Present(kWholeScreen);
  } else {
    const WindowLook look = Look();
    // Right and bottom are edges: a window at x 100 with width 1080 is presented from 100 to 1180.
    graphics_->screens.Present({w.x, w.y, w.x + w.width, w.y + w.height});
    graphics_->screens.Present(
        {w.x + kPlateX, w.y + kPlateY, w.x + kPlateX + look.name_width, w.y + kPlateY + look.name_height});
  }
}

void TextSystem::RedrawWindows() {
  Screens& screens = graphics_->screens;
  graphics_->scene.RedrawAllSprites();
  const CBuffer& back = std::as_const(screens).back().buffer();
  BlitCopy(back, screens.window().buffer(), 0, 0, kScreenW, kScreenH, 0, 0);
  BlitCopy(back, screens.front().buffer(), 0, 0, kScreenW, kScreenH, 0, 0);
  // Windows the player hid come back with the new picture.
  for (size_t i = 0; i < windows_.size(); ++i) {
    MessageWindow& w = windows_.at(i);
    // This has to happen before RestoreWindowLayer, which draws open windows only.
    if (w.state == MessageWindow::kHidden) w.state = MessageWindow::kOpen;
  }
  RestoreWindowLayer();
}

void TextSystem::ClearPageText() {
  if (!Ready() || !windows_.current()) return;
  // ClearPage sets the wait state to 0 through SetWaitState. The value is kept and put back, so
  // emptying the text does not release a script that waits for something else.
  const uint32_t wait = flags_.wait_state;
  printer_->ClearPage();
  flags_.wait_state = wait;
}

// ---- the printer ------------------------------------------------------------------------------

void TextSystem::BeginText(const std::string& text, const std::string& speaker, int characters) {
  if (!Ready()) return;
  SyncSettings();
  // BeginLine sets the wait state to 128. The text effect then starts at once if no effect is
  // current, or else waits in the queue behind those already there; PrinterFinished removes it.
  printer_->BeginLine(text, speaker, loop_.Ticks());
  auto_.OnStoryLine(loop_.Ticks(), characters);
  EffectQueue& effects = graphics_->scene.effects;
  if (effects.CurrentEffect() == effect::kNone)
    effects.Start(effect::kTextPrinter, 0, 0, 0, 0, 0, 0);
  else
    effects.Queue(effect::kTextPrinter, 0, 0, 0, 0, 0);
}

void TextSystem::RunPrinter() {
  if (!Ready() || !printer_->active()) return;
  SyncSettings();
  const std::optional<TextStop> stop = printer_->Step(loop_.Ticks());
  // Step may change the mode, so the printer's copy is written back; without this the next
  // SyncSettings would undo the change.
  flags_.text_mode = printer_->state().text_mode;
  if (stop) LogStop(*stop);
}

void TextSystem::LogStop(const TextStop& stop) {
  platform_.log().Record(
      "text", {platform::LogField::Num("window", stop.window),
               platform::LogField::Text("speaker", stop.speaker), platform::LogField::Text("text", stop.text),
               platform::LogField::Text("prompt", std::string(PromptName(stop.prompt)))});
}

void TextSystem::AnimatePrompt() {
  if (!Ready() || !CurrentWindowOpen()) return;
  const uint32_t wait = flags_.wait_state;
  if (wait != TextPrinter::kWaitPause && wait != TextPrinter::kWaitPage) return;
  if (flags_.text_mode == kTextSkipRead || flags_.text_mode == kTextSkipAll) {
    // Skipping does not wait at a prompt: the text moves on at once.
    AdvanceText(true);
    return;
  }
  printer_->AnimatePrompt(loop_.Ticks());
}

// The decide goes to the first taker: the open backlog, a window button, a waiting choice, then
// the text. The result says whether it was used.
bool TextSystem::OnDecideRelease() {
  if (!Ready()) return false;
  if (backlog_.is_open()) {
    const platform::Point p = GamePointer();
    ApplyBacklog(backlog_.OnRelease(p.x, p.y, BacklogContext()));
    return true;
  }
  if (ButtonsActive()) {
    const int32_t hit = ButtonUnderPointer();
    if (hit >= 0) {
      // A window button takes the decide: its command runs and the text does not advance.
      MessageWindow& w = *windows_.current();
      w.buttons[static_cast<size_t>(hit)].state = 2;
      // The command is copied, and the buttons are reached through windows_.current() again
      // afterwards, because a command that loads may exchange the window table and leave w
      // referring to windows that are gone.
      const std::string command = w.buttons[static_cast<size_t>(hit)].command;
      RunWindowCommand(command);
      for (WindowButton& b : windows_.current()->buttons)
        if (b.state == 2) b.state = 0;
      RestoreWindowLayer();
      graphics_->screens.Present(kWholeScreen);
      NoteModes();
      return true;
    }
  }
  if (ChoiceWaits()) return DecideChoice();
  const bool advanced = AdvanceText(false);
  NoteModes();
  return advanced;
}

// The common way on from a prompt or out of typing, used by the player's decide (false) and by
// auto mode and skipping (true). Wait states other than 8, 16 and 128 are refused.
bool TextSystem::AdvanceText(bool automatic) {
  const uint32_t wait = flags_.wait_state;
  if (wait != TextPrinter::kWaitPause && wait != TextPrinter::kWaitPage && wait != TextPrinter::kWaitTyping)
    return false;
  SyncSettings();
  // Copied before the decide, because clearing the page empties the log and the backlog still
  // needs the text.
  const std::string page = printer_->state().log;
  const TextPrinter::Decided decided = printer_->DecideRelease(automatic);
  if (decided == TextPrinter::Decided::kPageCleared) AddFinishedPage(page);
  // A new page types again after a click, but a skip goes on past it.
  const bool skipping = flags_.text_mode == kTextSkipRead || flags_.text_mode == kTextSkipAll;
  // DecideRelease may set the printer back to typing. While skipping, the engine's mode wins: with
  // mode 4 both copies stay 4. Otherwise the printer's new mode becomes the engine's.
  if (skipping) printer_->state().text_mode = flags_.text_mode;
  flags_.text_mode = printer_->state().text_mode;
  // A pause inside a line: the rest of the line is still to be printed, so the script keeps
  // waiting for the printer instead of running on under it.
  if (decided == TextPrinter::Decided::kPauseEnded && printer_->active() &&
      graphics_->scene.CurrentEffect() == effect::kTextPrinter) {
    // The printer remembers the wait it last handed over, so its copy and the engine's are changed
    // together.
    printer_->state().wait = TextPrinter::kWaitTyping;
    flags_.wait_state = TextPrinter::kWaitTyping;
  }
  return decided != TextPrinter::Decided::kNothing;
}

// ---- window buttons, auto mode and skip ---------------------------------------------------------

bool TextSystem::ButtonsActive() const {
  const uint32_t wait = flags_.wait_state;
  return (wait == TextPrinter::kWaitPause || wait == TextPrinter::kWaitPage || wait == kWaitChoice) &&
         CurrentWindowOpen() && !backlog_.is_open();
}

int32_t TextSystem::ButtonUnderPointer() const {
  const platform::Point p = GamePointer();
  // Needs a valid current index; callers test ButtonsActive first. A result below 0 means no
  // button.
  return MessageWindows::HitButton(windows_.at(static_cast<size_t>(windows_.current_index())), p.x, p.y);
}

void TextSystem::RunWindowCommand(std::string_view command) {
  if (command == "calllog") {
    OnWheel(1);
  } else if (command == "startskip") {
    auto_.set_text_mode(flags_.text_mode);
    auto_.StartSkip();
    flags_.text_mode = auto_.text_mode();
  } else if (command == "automode") {
    auto_.settings().on = !auto_.settings().on;
    // A deadline set before the switch is dropped, so it does not carry over into the new setting.
    auto_.ClearDeadline();
  } else if (!modes_) {
    return;
  } else if (command == "savemenu") {
    if (flags_.save_allowed == 1) modes_->Run(ModeId::kSave);
  } else if (command == "loadmenu") {
    if (flags_.load_allowed == 1) modes_->Run(ModeId::kLoad);
  } else if (command == "quicksave") {
    modes_->QuickSave();
  } else if (command == "quickload") {
    if (flags_.load_allowed == 1) modes_->QuickLoad();
  } else if (command == "config") {
    modes_->Run(ModeId::kConfig);
  } else if (command == "stigma") {
    modes_->Run(ModeId::kStigma);
  }
}

// auto_ only decides what should happen, from a snapshot of the engine's state; the advancing and
// clearing are carried out here.
void TextSystem::StepCheck() {
  if (!Ready()) return;
  auto_.set_text_mode(flags_.text_mode);
  AutoSkip::StepInput in;
  in.now_ms = loop_.Ticks();
  in.wait_state = flags_.wait_state;
  in.screen_effect = graphics_->scene.CurrentEffect();
  in.voice_playing = graphics_->sound.VoiceLevel() > 0;
  in.pointer_on_button = ButtonsActive() && ButtonUnderPointer() >= 0;
  const AutoSkip::StepActions actions = auto_.Step(in);
  // Written back before AdvanceText, whose SyncSettings copies this flag into the printer.
  flags_.text_mode = auto_.text_mode();
  if (actions.auto_advance) AdvanceText(true);
  if (actions.clear_window_text) {
    // Skipping over a page prompt: the page goes, and so does the effect that asked for it.
    const uint32_t kept = flags_.wait_state & kWaitBacklogMark;
    EffectQueue& effects = graphics_->scene.effects;
    // 1 and 2 are the clear-text effects, the first being the one QueueClearText queues. The
    // clearing happens right here, so the effect is removed instead of running later on the next
    // page.
    if (effects.CurrentEffect() == 1 || effects.CurrentEffect() == 2) effects.Pop();
    const std::string page = printer_->state().log;
    if (!page.empty()) AddFinishedPage(page);
    SyncSettings();
    printer_->ClearPage();
    flags_.wait_state = kept;
  }
  NoteModes();
}

// Compares with the last logged values, so calling it after every action still records only real
// changes.
void TextSystem::NoteModes() {
  const bool skipping = flags_.text_mode == kTextSkipRead || flags_.text_mode == kTextSkipAll;
  if (skipping != logged_skip_) {
    logged_skip_ = skipping;
    platform_.log().Record("skip", {platform::LogField::Flag("on", skipping)});
  }
  if (auto_.settings().on != logged_auto_) {
    logged_auto_ = auto_.settings().on;
    platform_.log().Record("auto", {platform::LogField::Flag("on", logged_auto_)});
  }
}

bool TextSystem::OnCancel() {
  if (!Ready()) return false;
  if (backlog_.is_open()) {
    ApplyBacklog(backlog_.Close());
    return true;
  }
  const uint32_t wait = flags_.wait_state;
  if (wait != TextPrinter::kWaitPause && wait != TextPrinter::kWaitPage && wait != kWaitChoice) return false;
  // The same path hides and shows. After hiding, the loop below puts the picture back over each
  // hidden window; after showing, there is nothing to erase and RestoreWindowLayer draws the
  // windows again. Erasing comes first, so that an open window under a hidden one is made whole.
  if (!windows_.ToggleHidden()) return false;
  CBuffer& front = graphics_->screens.front().buffer();
  const CBuffer& back = std::as_const(graphics_->screens).back().buffer();
  const WindowLook look = Look();
  for (size_t i = 0; i < windows_.size(); ++i) {
    const MessageWindow& w = windows_.at(i);
    if (w.state != MessageWindow::kHidden) continue;
    BlitCopy(back, front, w.x + kPlateX, w.y + kPlateY, look.name_width, look.name_height, w.x + kPlateX,
             w.y + kPlateY);
    BlitCopy(back, front, w.x, w.y, w.width, w.height, w.x, w.y);
  }
  RestoreWindowLayer();
  graphics_->screens.Present(kWholeScreen);
  return true;
}

// ---- the backlog ------------------------------------------------------------------------------

Backlog::Context TextSystem::BacklogContext() const {
  return {CurrentWindowOpen(), flags_.wait_state};
}

void TextSystem::DrawBacklog() {
  const platform::Point p = GamePointer();
  backlog_.Draw(std::as_const(graphics_->screens).back().buffer(), graphics_->screens.front().buffer(),
                ChoiceLook(), p.x, p.y);
  graphics_->screens.Present(kWholeScreen);
}

void TextSystem::ApplyBacklog(const Backlog::Result& result) {
  switch (result.outcome) {
    case Backlog::Outcome::kOpened:
      // The backlog's own wait state replaces the one in force, and closing returns the earlier
      // value through restore_wait, so the prompt or choice goes on where it was.
      flags_.wait_state = Backlog::kWaitState;
      DrawBacklog();
      break;
    case Backlog::Outcome::kShown:
      DrawBacklog();
      break;
    case Backlog::Outcome::kClosed:
      flags_.wait_state = result.restore_wait;
      // The picture without windows, then the windows with their page (and a waiting choice).
      BlitCopy(std::as_const(graphics_->screens).back().buffer(), graphics_->screens.front().buffer(), 0, 0,
               kScreenW, kScreenH, 0, 0);
      RestoreWindowLayer();
      graphics_->screens.Present(kWholeScreen);
      break;
    case Backlog::Outcome::kRefused:
    case Backlog::Outcome::kUnchanged:
      break;
  }
}

void TextSystem::OnWheel(int32_t delta) {
  if (!Ready() || delta == 0) return;
  ApplyBacklog(backlog_.OnWheel(delta, BacklogContext()));
}

void TextSystem::Wbl(int32_t sub, std::span<const WndArg> args) {
  // A true result opens the backlog by the same route as one wheel step, as the calllog button
  // does.
  if (backlog_.Wbl(sub, args, font_.size)) OnWheel(1);
}

// The press only shows a button as held (state 2) or passes the press to the backlog; the command
// runs at the release in OnDecideRelease.
void TextSystem::OnDecidePress() {
  if (!Ready()) return;
  if (backlog_.is_open()) {
    const platform::Point p = GamePointer();
    if (backlog_.OnPress(p.x, p.y)) DrawBacklog();
    return;
  }
  if (!ButtonsActive()) return;
  const int32_t hit = ButtonUnderPointer();
  if (hit < 0) return;
  windows_.current()->buttons[static_cast<size_t>(hit)].state = 2;
  RestoreWindowLayer();
  graphics_->screens.Present(kWholeScreen);
}

// ---- choices ----------------------------------------------------------------------------------

MessageLook TextSystem::ChoiceLook() const {
  // Uses renderer_ unchecked and hands out its raw pointer, so it is for callers that have passed
  // the Ready test.
  MessageLook look;
  look.font = renderer_.get();
  look.size = renderer_->size();
  look.cell_width = renderer_->cell_width();
  look.colour = font_.colour;
  look.edge_colour = font_.edge & 0xFFFFFFu;
  look.edge_width = static_cast<int32_t>(font_.edge >> 24);
  return look;
}

platform::Point TextSystem::GamePointer() const {
  platform::Point p = flags_.pointer;
  loop_.ClientToGame(p);
  return p;
}

bool TextSystem::ChoiceWaits() const {
  return flags_.wait_state == kWaitChoice && choices_.count() > 0 && CurrentWindowOpen();
}

void TextSystem::BeginChoice(const std::vector<std::string>& choices) {
  if (!Ready()) return;
  MessageWindow* w = windows_.current();
  const ChoiceStart start = choices_.Start(w, choices, ChoiceLook());
  // Cut to the table's capacity so that the logged options match the ones that can be chosen.
  choice_texts_.assign(choices.begin(), choices.begin() + static_cast<ptrdiff_t>(std::min<size_t>(
                                                              choices.size(), ChoiceTable::kCapacity)));
  if (!w) return;
  // A window opened for the choice is drawn first, since the choices are painted over it.
  if (start.opened_window) RecomposeWindow(*w);
  if (start.shown) {
    choices_.DrawAll(graphics_->screens.front().buffer(), *w, ChoiceLook());
    graphics_->screens.Present(kWholeScreen);
    choices_.MovePointerToFirst(*w);
  }
}

void TextSystem::MovePointerToFirstChoice() {
  if (ChoiceWaits()) choices_.MovePointerToFirst(*windows_.current());
}

void TextSystem::DrawHighlight(int32_t old_index) {
  const MessageWindow& w = *windows_.current();
  const auto rects = choices_.DrawHighlight(std::as_const(graphics_->screens).back().buffer(),
                                            graphics_->screens.front().buffer(), w, ChoiceLook(), old_index,
                                            choices_.highlighted());
  // Only the areas that changed are presented; one is empty when, for example, there was no old
  // highlight.
  for (const platform::Rect& r : rects)
    if (!r.Empty()) graphics_->screens.Present(r);
}

void TextSystem::HoverUpdate() {
  if (!Ready()) return;
  const platform::Point p = GamePointer();
  if (backlog_.is_open()) {
    if (backlog_.Track(p.x, p.y)) DrawBacklog();
    return;
  }
  if (!ChoiceWaits()) return;
  int32_t old_index = -1;
  if (choices_.Track(*windows_.current(), p.x, p.y, old_index)) DrawHighlight(old_index);
}

bool TextSystem::OnKey(uint32_t action) {
  // Ctrl comes before the other tests, so it starts skipping even while the backlog is open.
  if (action == kActionControl) {
    // Skipping while Ctrl is held (the engine ends it when Ctrl is let go).
    auto_.set_text_mode(flags_.text_mode);
    auto_.StartSkip();
    flags_.text_mode = auto_.text_mode();
    NoteModes();
    return true;
  }
  if (Ready() && backlog_.is_open()) {
    ApplyBacklog(backlog_.OnKey(action, BacklogContext()));
    return true;
  }
  if (!Ready() || !ChoiceWaits() || (action != kActionUp && action != kActionDown)) return false;
  int32_t old_index = -1;
  if (!choices_.Key(windows_.current(), action == kActionUp, old_index)) return false;
  DrawHighlight(old_index);
  return true;
}

bool TextSystem::DecideChoice() {
  const platform::Point p = GamePointer();
  const ChoiceDecision d = choices_.Decide(windows_.current(), p.x, p.y, flags_.play_mode);
  // Nothing was chosen. The decide still counts as used when it fell on a button, and is otherwise
  // reported as unused.
  if (d.kind != ChoiceDecision::kDecided) return d.kind == ChoiceDecision::kButton;
  graphics_->script.SetReg(ScriptArg::Int(d.index));
  backlog_.AddPage(d.backlog_page, "");
  // The newest backlog entry is now the choice; were the flag still set, the next finished page
  // would drop it.
  loaded_entry_ = false;
  platform_.log().Record("choice", {platform::LogField::List("options", choice_texts_),
                                    platform::LogField::Num("chosen", d.index)});
  choices_.Clear();
  choice_texts_.clear();
  // Skipping everything and instant printing end at a choice and become typing, while skipping
  // read text continues and idle stays idle.
  if (flags_.text_mode != kTextIdle && flags_.text_mode != kTextSkipRead) flags_.text_mode = kTextTyping;
  // The window is emptied for the text after the choice, and the script goes on.
  SyncSettings();
  printer_->ClearPage();
  flags_.wait_state = kWaitRunning;
  graphics_->screens.Present(kWholeScreen);
  return true;
}

void TextSystem::DrawButtonCaption(CBuffer& dst, int32_t x, int32_t y, const std::string& caption) {
  if (!renderer_ || caption.empty()) return;
  const int32_t e = static_cast<int32_t>(font_.edge >> 24);
  const uint32_t edge_colour = font_.edge & 0xFFFFFFu;
  if (e > 0) {
    static constexpr int kAround[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1},
                                          {0, 1}, {-1, 0}, {1, 0},  {0, -1}};
    // The caption is drawn eight times in the edge colour, shifted by the edge width: with e = 2
    // the first copy lands at x + 2, y + 2. The real caption comes last and covers the middle.
    for (const auto& d : kAround) renderer_->DrawText(dst, x + d[0] * e, y + d[1] * e, caption, edge_colour);
  }
  renderer_->DrawText(dst, x, y, caption, font_.colour);
}

void TextSystem::DrawScreenText(CBuffer& dst, int32_t x, int32_t y, const std::string& text, int32_t size,
                                uint32_t colour) {
  if (!renderer_ || text.empty()) return;
  // Borrows the message renderer with the default face and the given size; the ApplyFont at the
  // end selects the message font again, without which the next story text would print in this one.
  SelectMessageFont(*renderer_, MessageFont{}.face, size);
  renderer_->DrawText(dst, x, y, text, colour);
  ApplyFont();
}

// ---- PrinterHost ------------------------------------------------------------------------------

void TextSystem::SetWaitState(uint32_t wait) {
  // Replaces the whole value, high bits included, which is why callers that need those bits save
  // them before clearing a page.
  flags_.wait_state = wait;
}

void TextSystem::RecomposeWindow(const MessageWindow& window) {
  if (window.state == MessageWindow::kClosed) return;
  MessageWindows::DrawWindow(std::as_const(graphics_->screens).back().buffer(), window,
                             graphics_->screens.front().buffer(), Look());
}

std::optional<std::string> TextSystem::StringVariable(std::string_view name) {
  const VarRecord* v = graphics_->script.vars.FindNoCase(name);
  // Only a variable of type '$' holds a string; one of another type is treated like an undefined
  // name.
  if (!v || v->type != '$') return std::nullopt;
  return v->s;
}

void TextSystem::PrinterFinished() {
  EffectQueue& effects = graphics_->scene.effects;
  // The effect is popped only if it is the printer's own, so another effect that is current is not
  // cut off.
  if (effects.CurrentEffect() == effect::kTextPrinter) effects.Pop();
}

void TextSystem::QueueClearText() {
  graphics_->scene.effects.Queue(1, 0, 0, 0, 0, 0);
}

void TextSystem::AllowSaveLoad() {
  flags_.SetSaveLoadAllowedInNormalPlay(1);
}

void TextSystem::PlayVoice(std::string_view file) {
  // Remembered for the backlog entry of the page being printed, cut to the length the backlog
  // keeps; the sound channel still gets the full name.
  voice_ = std::string(file.substr(0, Backlog::kVoiceBytes));
  graphics_->sound.PlayVoice(std::string(file));
}

void TextSystem::Present(const platform::Rect& rect) {
  graphics_->screens.Present(rect);
}

}  // namespace nem

namespace nem {

// Marking and asking must build the key in the same way, for example "script,section,position".
// Changing the format would make marks already stored under the old one unreachable.
std::string TextSystem::PositionKey() const {
  const ScriptEngine& s = graphics_->script;
  return s.script_name + "," + s.section_label + "," + s.position_label;
}

bool TextSystem::LineRead(std::string_view key, int32_t line) const {
  // Without graphics there are no stored marks, and the line counts as unread.
  return graphics_ && graphics_->persist.IsRead(key, line);
}

void TextSystem::MarkRead() {
  if (graphics_) graphics_->persist.MarkRead(PositionKey(), graphics_->script.line_number);
}

bool TextSystem::CurrentLineRead() {
  return graphics_ && LineRead(PositionKey(), graphics_->script.line_number);
}

}  // namespace nem
