/*
 * Turns the running game into one SaveSnapshot and back, and runs the save and load of a slot
 * around it. A save gathers the script position, variables, sounds, sprites, looks and text
 * windows, then hands the snapshot to WriteSlot. A load checks and decodes the file first, resets
 * the play state, and refills the parts in an order that matters: the script position comes before
 * the text page, because the page is rebuilt from the story line. The helpers come in mirrored
 * pairs, such as SaveWindow and LoadWindow, so a field added on one side needs its counterpart on
 * the other.
 */
#include "app/save_game.h"

#include <algorithm>

#include "app/nem_base.h"
#include "core/modes.h"
#include "core/persist.h"
#include "core/sound.h"
#include "core/text.h"
#include "graphics/scene.h"
#include "graphics/screen_looks.h"
#include "graphics/screens.h"
#include "graphics/script_buttons.h"
#include "persist/file_store.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "script/script_engine.h"
#include "text/text_system.h"

namespace nem {
namespace {

// The load fade: the whole screen over 500 ms, carrying the saved wait state.
constexpr int32_t kLoadFadeMs = 500;

// The result has no trailing separator, so callers that build a file path add the "/" themselves.
std::string SaveFolder(CNemBase& nem) {
  return nem.resources.game_folder() + "save";
}

// Flattens an interpreter call record into plain fields. The fields are read by position and not
// by name, so the indices here must match the order in which AddCall adds them: label, line for
// "jsb" and script, label, line, position for "gsb". A kind not handled below keeps only its name.
SavedCall CallOf(const VarRecord& record) {
  SavedCall call;
  call.kind = record.name;
  const VarTable* fields = record.table.get();
  // A record without a table, or with fewer fields than expected, reads as an empty string or 0
  // instead of indexing past the end.
  auto text = [&](size_t k) { return fields && k < fields->size() ? (*fields)[k].s : std::string(); };
  auto number = [&](size_t k) { return fields && k < fields->size() ? (*fields)[k].i : 0; };
  if (call.kind == "jsb") {
    call.label = text(0);
    call.line = number(1);
  } else if (call.kind == "gsb") {
    call.script = text(0);
    call.label = text(1);
    call.line = number(2);
    call.position = text(3);
  } else if (call.kind == "wh") {
    // A "wh" record has no field table; its line is the record's own integer.
    call.line = record.i;
  }
  return call;
}

// The interpreter's record of a saved call, as the jumps build it.
void AddCall(VarTable& stack, const SavedCall& call) {
  if (call.kind == "jsb") {
    // The '*' type is what gives the record its nested table, which is used at once without a null
    // check.
    VarRecord& record = stack.Add('*', "jsb");
    record.table->Add('$', "label").s = call.label;
    record.table->Add('%', "line").i = call.line;
  } else if (call.kind == "gsb") {
    VarRecord& record = stack.Add('*', "gsb");
    record.table->Add('$', "script").s = call.script;
    record.table->Add('$', "label").s = call.label;
    record.table->Add('%', "line").i = call.line;
    record.table->Add('$', "position").s = call.position;
  } else {
    // Every kind other than "jsb" and "gsb" becomes a plain number: "wh" carries its line there,
    // and the rest, such as "top", get 0.
    stack.Add('%', call.kind).i = call.kind == "wh" ? call.line : 0;
  }
}

// Whether the script `name` can be loaded, in the places the loader tries: the loose text file,
// the loose compiled file, the script archive.
bool ScriptExists(CNemBase& nem, std::string_view name) {
  Resources& res = nem.resources;
  platform::Files& files = nem.platform().files();
  const std::string& game = res.game_folder();
  // A name that SafeJoin refuses for the text file ends the search here, so it is never looked up
  // in the archive either.
  const Result<std::string> txt = res.SafeJoin(game + "txt", std::string(name) + ".TXT");
  if (!txt) return false;
  if (files.Exists(*txt)) return true;
  if (const Result<std::string> scr = res.SafeJoin(game + "SCR", std::string(name) + ".scr");
      scr && files.Exists(*scr))
    return true;
  // Find gives an index, so 0 is a valid hit and only a negative result means the script is
  // absent.
  return res.archive(kArcScr).Find(std::string(name) + ".SCR") >= 0;
}

}  // namespace

namespace {

// The engine's text part when it is the real one (the null part has nothing to save).
TextSystem* TextPart(CNemBase& nem) {
  // The cast gives null for the null text part. A real part that has not started is treated the
  // same way, so callers need only one null check before they touch windows or the printer.
  auto* text = dynamic_cast<TextSystem*>(&nem.text);
  return text && text->started() ? text : nullptr;
}

// Pictures are recorded by name and position, never by pixels. The frame and the two prompts stay
// unset when the window has no such picture, and LoadWindow then leaves those records at their
// defaults.
SavedWindow SaveWindow(const MessageWindow& w) {
  SavedWindow s;
  std::copy(std::begin(w.flags), std::end(w.flags), s.flags.begin());
  s.x = w.x, s.y = w.y, s.width = w.width, s.height = w.height;
  s.tint_percent = w.tint_percent;
  s.area_x = w.area[0], s.area_y = w.area[1], s.area_width = w.area[2], s.area_height = w.area[3];
  s.tint_red = w.tint[0], s.tint_green = w.tint[1], s.tint_blue = w.tint[2];
  s.opacity = w.opacity_copy;
  s.left_margin = w.left_margin, s.top_margin = w.top_margin;
  s.line_spacing = w.line_spacing, s.character_spacing = w.char_spacing;
  s.lines_per_window = w.lines_per_window, s.characters_per_line = w.chars_per_line;
  if (w.frame.HasPicture()) s.frame = SavedWindowPicture{w.frame.name, w.frame.x, w.frame.y};
  if (w.page_prompt.HasPicture())
    s.page_prompt = SavedPagePrompt{w.page_prompt.name, w.page_prompt.x, w.page_prompt.y, w.page_prompt.frame,
                                    w.page_prompt_follows_cursor};
  if (w.pause_prompt.HasPicture())
    s.pause_prompt =
        SavedPausePrompt{w.pause_prompt.name, w.pause_prompt.x, w.pause_prompt.y, w.pause_prompt.frame};
  for (const WindowButton& b : w.buttons) {
    // Buttons without a picture are dropped and the list closes up: if only buttons 0 and 2 have
    // pictures, they come back as 0 and 1.
    if (!b.picture.HasPicture()) continue;
    s.buttons.push_back({b.picture.name, b.command, b.x, b.y,
                         b.label.HasPicture() ? b.label.name : std::string(), b.label.x, b.label.y});
  }
  return s;
}

// A saved window as a closed record of the table, its pictures named (the text part loads them).
// The fields are as wide as the window record keeps them: the file's words are cut to them.
MessageWindow LoadWindow(const SavedWindow& s, int32_t opacity) {
  // Narrowing keeps the low bits and never fails: 70000 becomes 4464 as 16 bits, and 200 becomes
  // -56 as 8 bits.
  auto i16 = [](int32_t v) { return static_cast<int16_t>(v); };
  auto i8 = [](int32_t v) { return static_cast<int8_t>(v); };
  MessageWindow w;
  std::copy(s.flags.begin(), s.flags.end(), std::begin(w.flags));
  w.x = i16(s.x), w.y = i16(s.y), w.width = i16(s.width), w.height = i16(s.height);
  w.tint_percent = i8(s.tint_percent);
  w.area[0] = i16(s.area_x), w.area[1] = i16(s.area_y), w.area[2] = i16(s.area_width),
  w.area[3] = i16(s.area_height);
  w.tint[0] = s.tint_red, w.tint[1] = s.tint_green, w.tint[2] = s.tint_blue;
  // The opacity copy follows the player's current setting, not the one at the time of saving.
  w.opacity_copy = i8(opacity);
  w.left_margin = i16(s.left_margin), w.top_margin = i16(s.top_margin);
  w.line_spacing = i8(s.line_spacing), w.char_spacing = i8(s.character_spacing);
  w.lines_per_window = i8(s.lines_per_window), w.chars_per_line = i8(s.characters_per_line);
  w.state = MessageWindow::kClosed;
  // Fills in only the name, place and frame of a picture record; no image is read here.
  auto picture = [&](ImageRecord& record, const std::string& name, int32_t x, int32_t y, int32_t frame) {
    record.name = name;
    record.x = i16(x);
    record.y = i16(y);
    record.frame = frame;
  };
  if (s.frame) picture(w.frame, s.frame->name, s.frame->x, s.frame->y, 0);
  if (s.page_prompt) {
    picture(w.page_prompt, s.page_prompt->name, s.page_prompt->x, s.page_prompt->y,
            s.page_prompt->last_frame);
    w.page_prompt_follows_cursor = s.page_prompt->follows_cursor;
  }
  if (s.pause_prompt)
    picture(w.pause_prompt, s.pause_prompt->name, s.pause_prompt->x, s.pause_prompt->y,
            s.pause_prompt->last_frame);
  for (const SavedWindowButton& b : s.buttons) {
    WindowButton& button = w.buttons.emplace_back();
    // The button's place is kept in the button itself, so its picture record stays at 0, 0. The
    // label does have a place of its own.
    picture(button.picture, b.picture, 0, 0, 0);
    button.command = b.command;
    button.x = i16(b.x);
    button.y = i16(b.y);
    if (!b.label.empty()) picture(button.label, b.label, b.label_x, b.label_y, 0);
  }
  // The text cursor is not among the restored fields, so the window starts with it at home.
  w.HomeCursor();
  return w;
}

// The story line the saved position stands on, as the printer received it: the file keeps only
// the part of the page from its log start, and the line gives the whole page back.
std::optional<std::string> PageOfLine(ScriptEngine& s, int play_mode) {
  const int n = s.line_number;
  if (n < 1 || n > static_cast<int>(s.lines.size())) return std::nullopt;
  const std::string line(s.lines[static_cast<size_t>(n - 1)]);
  if (line.empty()) return std::nullopt;
  const auto first = static_cast<unsigned char>(line[0]);
  // Only a line that starts with a double-byte character, '@', a backslash or '[' is taken as
  // story text. Anything else has no page to rebuild.
  if (!IsSjisLead(first) && first != '@' && first != '\\' && first != '[') return std::nullopt;
  std::string speaker;
  int characters = 0;
  // Only the returned text matters here; the speaker and the character count are required outputs
  // that are thrown away.
  std::string page = s.PrintText(line, speaker, characters);
  // Because line_number counts from 1, index n is the line after the current one. Outside novel
  // mode an empty following line adds a backslash and an 'f' to the page, which the saved page
  // must also end with for the two to match. With n = 5 in a script of 6 lines, lines[5] is the
  // sixth line; with n = 6 there is no next line and nothing is added.
  if (play_mode != kPlayNovel && n + 1 <= static_cast<int>(s.lines.size()) &&
      s.lines[static_cast<size_t>(n)].empty())
    page += "\\f";
  return page;
}

}  // namespace

// Without a started text part the text fields of the snapshot keep their defaults, and the save
// goes on.
void FillTextSections(CNemBase& nem, SaveSnapshot& snap) {
  TextSystem* text = TextPart(nem);
  if (!text) return;
  MessageWindows& windows = text->windows();
  for (size_t i = 0; i < windows.size(); ++i) snap.windows.push_back(SaveWindow(windows.at(i)));
  snap.current_window = windows.current_index();

  const PrinterState& p = text->printer_state();
  // This offset counts from the start of the whole page, while page_text below starts at
  // log_start. RestoreTextSections has to bring the two together again.
  snap.read_offset = static_cast<int32_t>(p.read);
  snap.text_log = p.log;
  // With a 40-byte page and a log start of 12, the last 28 bytes are kept. The clamp is needed
  // because substr throws when the start lies beyond the end; a log start equal to the size gives
  // an empty string.
  snap.page_text = p.page.substr(std::min<size_t>(p.log_start, p.page.size()));
  snap.text_continues = p.text_continues ? 1 : 0;
  snap.voice = text->voice();
  for (const ChoiceRecord& c : text->choices().records())
    snap.choices.push_back({c.x, c.y, c.width, c.height, c.text});
}

// Expects the script to be back on its saved line already, since PageOfLine reads the line from
// the script engine. The windows are handed over before the page.
void RestoreTextSections(CNemBase& nem, const SaveSnapshot& snap) {
  TextSystem* text = TextPart(nem);
  if (!text) return;
  std::vector<MessageWindow> windows;
  windows.reserve(snap.windows.size());
  for (const SavedWindow& w : snap.windows) windows.push_back(LoadWindow(w, nem.persist.window_opacity));
  text->RestoreWindows(std::move(windows), snap.current_window);

  TextSystem::LoadedPage page;
  page.log = snap.text_log;
  page.voice = snap.voice;
  page.wait = static_cast<uint32_t>(snap.wait_state);
  page.text_continues = snap.text_continues != 0;
  // The page from the log start on is in the file; where it began is told by the story line,
  // whose text ends with it. A line that no longer matches leaves the saved part as the page.
  const std::string& rest = snap.page_text;
  const std::optional<std::string> whole = PageOfLine(nem.script, snap.play_mode);
  // A negative offset from the file is raised to 0 first; cast directly, it would become a huge
  // unsigned position.
  const auto read = static_cast<uint32_t>(std::max(snap.read_offset, 0));
  // The rebuilt page is used only if it ends with the saved text and the read position lies inside
  // that part. With 40 bytes rebuilt and 28 saved, the log start is 40 - 28 = 12, so a read offset
  // of 30 is accepted and one of 5 is not.
  if (whole && whole->size() >= rest.size() && whole->ends_with(rest) &&
      read >= whole->size() - rest.size()) {
    page.page = *whole;
    page.log_start = static_cast<uint32_t>(whole->size() - rest.size());
    page.read = read;
  } else {
    // Here the saved part stands as the whole page, so the offset, which counted from the original
    // page start, is capped at its length: 30 against 28 bytes becomes 28, and nothing is left to
    // print.
    page.page = rest;
    page.log_start = 0;
    page.read = std::min<uint32_t>(read, static_cast<uint32_t>(rest.size()));
  }
  // In the middle of a line (typing, or at a pause inside it) the printer goes on after the fade.
  page.active = page.read < page.page.size() && (page.wait == kWaitPrinting || page.wait == kWaitLinePrompt);
  for (const SavedChoice& c : snap.choices) {
    ChoiceRecord& r = page.choices.emplace_back();
    r.x = static_cast<int16_t>(c.x);
    r.y = static_cast<int16_t>(c.y);
    r.width = static_cast<int16_t>(c.width);
    r.height = static_cast<int16_t>(c.height);
    r.text = c.text;
  }
  text->RestorePage(std::move(page));
}

namespace {

// Meaningful only after RestoreTextSections has handed the page over, because it reads the
// printer's own active flag.
bool PrinterGoesOnAfterLoad(CNemBase& nem) {
  TextSystem* text = TextPart(nem);
  return text && text->printer_state().active;
}

}  // namespace

// Collects the state without writing anything to disk, so a failed write afterwards leaves only
// the snapshot to discard.
SaveSnapshot CaptureSnapshot(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  SaveSnapshot snap;
  snap.memo = s.memo_text;
  snap.script_name = s.script_name;
  snap.section_label = s.section_label;
  snap.position_label = s.position_label;
  snap.line_number = s.line_number;

  // Sounds are saved as a mode and a name for each of the three kinds, not as a playing position.
  const SoundNames sounds = nem.sound.Remembered();
  snap.music = {sounds.music_mode, sounds.music};
  snap.voice_or_effect = {sounds.last_mode, sounds.last};
  snap.ambient = {sounds.ambient_mode, sounds.ambient};

  snap.filter_mode = nem.looks.filter_mode;
  snap.play_mode = nem.play_mode;
  snap.wait_state = static_cast<int32_t>(nem.wait_state);
  snap.start_flag = nem.start_flag;

  for (const VarRecord& record : s.call_stack) snap.call_stack.push_back(CallOf(record));
  snap.variables = s.vars;
  snap.constants = s.constants;

  for (int n = 0; n < nem.scene.SpriteCount(); ++n) {
    // Each sprite is written to its save block and read straight back, so the snapshot holds
    // exactly the values that block can represent.
    const SpriteSaveFields f = ReadSpriteSaveBlock(WriteSpriteSaveBlock(*nem.scene.Sprite(n)));
    snap.sprites.push_back(
        {f.name, f.x, f.y, f.strip, f.frame, f.layer, f.blend, f.anchor, static_cast<int32_t>(f.pattern)});
  }

  SavedLooks& looks = snap.looks;
  looks.raster_state = nem.looks.raster_state;
  looks.raster_type = nem.looks.raster_type;
  looks.fill_colour = static_cast<int32_t>(nem.scene.fill_colour);
  looks.readal = s.readal;
  looks.cancel_result = nem.buttons.cancel_result;
  looks.weather_state = nem.scene.weather.state();
  looks.weather_kind = nem.scene.weather.kind();
  looks.overlay_state = nem.looks.overlay_state();
  looks.overlay_name = nem.looks.overlay_name();
  looks.overlay_dx = nem.looks.overlay_dx();
  looks.overlay_dy = nem.looks.overlay_dy();

  for (const ScriptButton& b : nem.buttons.buttons()) {
    SavedScriptButton saved;
    if (b.HasPicture())
      saved = {b.picture.name, b.picture.x, b.picture.y, b.caption, b.caption_x, b.caption_y};
    // A button without a picture is still stored, as an empty entry, so that entry n remains
    // button n. LoadGame relies on this when it puts buttons back by index.
    snap.buttons.push_back(std::move(saved));
  }
  for (const ScriptGauge& g : nem.buttons.gauges()) {
    snap.gauges.push_back({g.red, g.green, g.blue, g.tint, g.x, g.y, g.width, g.height, g.shown, g.direction,
                           g.maximum, g.value});
  }
  FillTextSections(nem, snap);
  return snap;
}

int SaveGame(CNemBase& nem, int slot, std::span<const uint32_t> thumbnail, std::string_view comment) {
  SaveSnapshot snap = CaptureSnapshot(nem);
  // The comment is cut to the field length, counted in bytes; a shorter or empty one is taken
  // whole.
  snap.comment = std::string(comment.substr(0, kNameFieldLength));
  // The global variables and the read-text record are written only once the slot itself is on
  // disk, so a failed slot write leaves those files alone.
  if (!WriteSlot(nem.platform().files(), SaveFolder(nem), slot, snap, thumbnail)) {
    nem.messages().Warning(Sjis("セーブに失敗しました。"));
    return 0;
  }
  nem.platform().log().Record("save", {platform::LogField::Num("slot", slot)});
  nem.persist.SaveGlobalFile();
  nem.persist.SaveReadText();
  return 1;
}

// Returns 1 once the game is loaded and 0 when it is refused or declined. All refusals come before
// LoadReset; from there on the function runs through to the end, so any new check that can fail
// belongs above that call.
int LoadGame(CNemBase& nem, int slot, bool confirm) {
  const std::optional<SlotFileNames> names = SlotFiles(slot);
  if (!names) return 0;
  platform::Files& files = nem.platform().files();
  // A slot without a file is refused silently, before the player is asked anything.
  if (!files.Exists(SaveFolder(nem) + "/" + names->data)) return 0;
  if (confirm && !nem.AskYesNo(0, "ロードします。よろしいですか？")) return 0;

  // The file can still fail to read although it existed a moment ago, for instance if it went away
  // while the question was up.
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(files, SaveFolder(nem) + "/" + names->data);
  if (!bytes) {
    nem.messages().Show(Caption::kError, Sjis("ロードに失敗しました。"));
    return 0;
  }
  // Tested ahead of decoding so that an unused slot gets its own warning and not the message for a
  // damaged file.
  if (!SlotInUse(*bytes)) {
    nem.messages().Show(Caption::kWarning, Sjis("データがセーブされていません。"));
    return 0;
  }
  // A damaged or foreign file is refused whole, before anything of the running game changes.
  Result<SaveSnapshot> read = DecodeSlot(*bytes);
  if (!read) {
    nem.messages().Show(Caption::kError, Sjis("ロードに失敗しました。") + "\n" + read.error());
    return 0;
  }
  const SaveSnapshot& snap = *read;
  ScriptEngine& s = nem.script;
  // The last point of refusal: once the reset has run, a missing script would leave no game to
  // return to.
  if (!ScriptExists(nem, snap.script_name)) {
    nem.messages().Show(Caption::kLoad, Sjis("ロードできませんでした。"));
    return 0;
  }

  // The play state starts again from the load reset.
  nem.LoadReset();
  // Silences the game being left; the saved sounds are started from their names at the very end.
  nem.sound.StopAll();
  nem.text_mode = 1;

  // The script comes back first: loading it places the position on its section, which the
  // saved position then refines.
  s.RestorePosition(snap.script_name, snap.section_label, snap.position_label, snap.line_number);
  s.memo_text = snap.memo;
  nem.play_mode = snap.play_mode;
  nem.looks.filter_mode = snap.filter_mode;

  s.call_stack.Clear();
  for (const SavedCall& call : snap.call_stack) AddCall(s.call_stack, call);
  // A save with no calls still gets the bottom "top" entry, so the stack is never left empty.
  if (s.call_stack.empty()) s.call_stack.Add('%', "top");
  s.vars = snap.variables;
  s.constants = snap.constants;
  // Has to follow RestorePosition, which sets the line that the page is rebuilt from.
  RestoreTextSections(nem, snap);

  // The sprite table is made again only when its size differs, for example 64 saved against 40
  // present, so that every saved index has a sprite. A save without sprites leaves the table as it
  // is.
  if (!snap.sprites.empty() && static_cast<int>(snap.sprites.size()) != nem.scene.SpriteCount())
    nem.scene.CreateTable(static_cast<int>(snap.sprites.size()));
  for (size_t n = 0; n < snap.sprites.size(); ++n) {
    const SavedSprite& saved = snap.sprites[n];
    SpriteSaveFields f;
    f.name = saved.name;
    f.x = saved.x;
    f.y = saved.y;
    f.strip = saved.strip;
    f.frame = saved.frame;
    f.layer = saved.layer;
    f.blend = saved.blend;
    f.anchor = saved.anchor;
    // The snapshot holds the pattern as a signed number; the cast restores the same bits, so -1
    // becomes 4294967295.
    f.pattern = static_cast<uint32_t>(saved.pattern);
    nem.scene.RestoreSprite(static_cast<int>(n), f);
  }

  nem.looks.raster_state = snap.looks.raster_state;
  nem.looks.raster_type = snap.looks.raster_type;
  nem.scene.fill_colour = static_cast<uint32_t>(snap.looks.fill_colour);
  s.readal = snap.looks.readal;
  nem.buttons.cancel_result = snap.looks.cancel_result;
  // The weather starts again from its first placement (the particles are not in the file).
  nem.scene.weather.Restore(snap.looks.weather_state, snap.looks.weather_kind);
  nem.looks.RestoreOverlay(snap.looks.overlay_state, snap.looks.overlay_name, snap.looks.overlay_dx,
                           snap.looks.overlay_dy);

  // Clears the buttons of the game being left, because the loop below skips entries without a
  // picture and would otherwise leave old buttons in those places.
  nem.buttons.Reset();
  for (size_t n = 0; n < snap.buttons.size() && n < nem.buttons.buttons().size(); ++n) {
    const SavedScriptButton& b = snap.buttons[n];
    if (!b.picture.empty())
      nem.buttons.Set(static_cast<int32_t>(n), b.picture, b.x, b.y, &b.caption, b.caption_x, b.caption_y);
  }
  std::vector<ScriptGauge>& gauges = nem.buttons.gauges();
  // Stops at the shorter list: surplus saved gauges are ignored, and surplus gauges of the running
  // game are not touched here.
  for (size_t n = 0; n < snap.gauges.size() && n < gauges.size(); ++n) {
    const SavedGauge& saved = snap.gauges[n];
    ScriptGauge& g = gauges[n];
    g.red = saved.red;
    g.green = saved.green;
    g.blue = saved.blue;
    g.tint = saved.tint;
    g.x = static_cast<int16_t>(saved.x);
    g.y = static_cast<int16_t>(saved.y);
    g.width = static_cast<int16_t>(saved.width);
    g.height = static_cast<int16_t>(saved.height);
    g.shown = saved.shown;
    g.direction = static_cast<int16_t>(saved.direction);
    g.maximum = static_cast<int16_t>(saved.maximum);
    g.value = static_cast<int16_t>(saved.value);
    // A direction of 4 or more is only reported; the gauge keeps the value and the load goes on.
    if (g.shown != 0 && g.direction >= 4)
      s.Report(Caption::kDebug, Sjis("ゲージに設定された方向が不正です。"));
  }

  // The picture is composed again and brought in by the load fade, which gives the saved wait
  // state back when it ends.
  nem.scene.RedrawAllSprites();
  nem.scene.effects.Start(effect::kLoadFade, 0, 0, 0, 1280, 720, static_cast<int32_t>(nem.Ticks()),
                          snap.wait_state, snap.text_continues);
  // The duration is not among Start's arguments, so it is set on the current effect, and only
  // after Start has made the fade current.
  nem.scene.effects.Current().d = kLoadFadeMs;
  // A page saved in the middle of a line is printed on once the fade is over.
  if (PrinterGoesOnAfterLoad(nem)) nem.scene.effects.Queue(effect::kTextPrinter, 0, 0, 0, 0, 0);
  nem.wait_state = 1;  // held until the fade ends
  nem.picture_change = 0;
  nem.transition_mark = 0;

  s.SetCaption(snap.memo.empty() ? s.title_text : s.title_text + Sjis(" － ") + snap.memo);
  // A reset step still pending, as after a return to the title, would clear the sprites, screens
  // and effect queue just restored, so the next step must be the script's.
  nem.step_routine = CNemBase::StepRoutine::kScript;
  nem.SetSaveLoadAllowedInNormalPlay(1);

  SoundNames sounds;
  sounds.music_mode = snap.music.mode;
  sounds.music = snap.music.name;
  sounds.last_mode = snap.voice_or_effect.mode;
  sounds.last = snap.voice_or_effect.name;
  sounds.ambient_mode = snap.ambient.mode;
  sounds.ambient = snap.ambient.name;
  nem.sound.Restore(sounds);

  nem.platform().log().Record("load", {platform::LogField::Num("slot", slot)});
  // Unlike a save, a load writes only the read-text record and not the global variables.
  nem.persist.SaveReadText();
  return 1;
}

int CNemBase::SaveGame(int slot, std::span<const uint32_t> thumbnail, std::string_view comment) {
  // The nem:: qualifier is needed: inside the class the plain name finds the member, which hides
  // the free function.
  return nem::SaveGame(*this, slot, thumbnail, comment);
}

int CNemBase::LoadGame(int slot, int confirm) {
  // Only a confirm value of exactly 1 asks the player first; any other value, such as 2, loads
  // without the question.
  return nem::LoadGame(*this, slot, confirm == 1);
}

}  // namespace nem
