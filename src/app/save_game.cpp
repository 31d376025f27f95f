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

namespace nem {
namespace {

// The load fade: the whole screen over 500 ms, carrying the saved wait state.
constexpr int32_t kLoadFadeMs = 500;

std::string SaveFolder(CNemBase& nem) {
  return nem.resources.game_folder() + "save";
}

SavedCall CallOf(const VarRecord& record) {
  SavedCall call;
  call.kind = record.name;
  const VarTable* fields = record.table.get();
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
    call.line = record.i;
  }
  return call;
}

// The interpreter's record of a saved call, as the jumps build it.
void AddCall(VarTable& stack, const SavedCall& call) {
  if (call.kind == "jsb") {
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
    stack.Add('%', call.kind).i = call.kind == "wh" ? call.line : 0;
  }
}

// Whether the script `name` can be loaded, in the places the loader tries: the loose text file,
// the loose compiled file, the script archive.
bool ScriptExists(CNemBase& nem, std::string_view name) {
  Resources& res = nem.resources;
  platform::Files& files = nem.platform().files();
  const std::string& game = res.game_folder();
  const Result<std::string> txt = res.SafeJoin(game + "txt", std::string(name) + ".TXT");
  if (!txt) return false;
  if (files.Exists(*txt)) return true;
  if (const Result<std::string> scr = res.SafeJoin(game + "SCR", std::string(name) + ".scr");
      scr && files.Exists(*scr))
    return true;
  return res.archive(kArcScr).Find(std::string(name) + ".SCR") >= 0;
}

}  // namespace

void FillTextSections(CNemBase&, SaveSnapshot&) {}

void RestoreTextSections(CNemBase&, const SaveSnapshot&) {}

SaveSnapshot CaptureSnapshot(CNemBase& nem) {
  ScriptEngine& s = nem.script;
  SaveSnapshot snap;
  snap.memo = s.memo_text;
  snap.script_name = s.script_name;
  snap.section_label = s.section_label;
  snap.position_label = s.position_label;
  snap.line_number = s.line_number;

  const RememberedSounds sounds = nem.sound.Remembered();
  snap.music = {sounds.music_mode, sounds.music};
  snap.music_state = sounds.music_state;
  snap.voice_or_effect = {sounds.voice_mode, sounds.voice};
  snap.ambient = {sounds.ambient_mode, sounds.ambient};

  snap.filter_mode = nem.looks.filter_mode;
  snap.play_mode = nem.play_mode;
  snap.wait_state = static_cast<int32_t>(nem.wait_state);
  snap.start_flag = nem.start_flag;

  for (const VarRecord& record : s.call_stack) snap.call_stack.push_back(CallOf(record));
  snap.variables = s.vars;
  snap.constants = s.constants;

  for (int n = 0; n < nem.scene.SpriteCount(); ++n) {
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
  looks.overlay_state = nem.looks.overlay_state();
  looks.overlay_name = nem.looks.overlay_name();
  looks.overlay_dx = nem.looks.overlay_dx();
  looks.overlay_dy = nem.looks.overlay_dy();

  for (const ScriptButton& b : nem.buttons.buttons()) {
    SavedScriptButton saved;
    if (b.HasPicture())
      saved = {b.picture.name, b.picture.x, b.picture.y, b.caption, b.caption_x, b.caption_y};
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
  snap.comment = std::string(comment.substr(0, kNameFieldLength));
  if (!WriteSlot(nem.platform().files(), SaveFolder(nem), slot, snap, thumbnail)) {
    nem.messages().Warning(Sjis("セーブに失敗しました。"));
    return 0;
  }
  nem.platform().log().Record("save", {platform::LogField::Num("slot", slot)});
  nem.persist.SaveGlobalFile();
  nem.persist.SaveReadText();
  return 1;
}

int LoadGame(CNemBase& nem, int slot, bool confirm) {
  const std::optional<SlotFileNames> names = SlotFiles(slot);
  if (!names) return 0;
  platform::Files& files = nem.platform().files();
  if (!files.Exists(SaveFolder(nem) + "/" + names->data)) return 0;
  if (confirm && !nem.AskYesNo(0, "ロードします。よろしいですか？")) return 0;

  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(files, SaveFolder(nem) + "/" + names->data);
  if (!bytes) {
    nem.messages().Show(Caption::kError, Sjis("ロードに失敗しました。"));
    return 0;
  }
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
  if (!ScriptExists(nem, snap.script_name)) {
    nem.messages().Show(Caption::kLoad, Sjis("ロードできませんでした。"));
    return 0;
  }

  // The play state starts again from the load reset.
  nem.LoadReset();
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
  if (s.call_stack.empty()) s.call_stack.Add('%', "top");
  s.vars = snap.variables;
  s.constants = snap.constants;
  RestoreTextSections(nem, snap);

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
    f.pattern = static_cast<uint32_t>(saved.pattern);
    nem.scene.RestoreSprite(static_cast<int>(n), f);
  }

  nem.looks.raster_state = snap.looks.raster_state;
  nem.looks.raster_type = snap.looks.raster_type;
  nem.scene.fill_colour = static_cast<uint32_t>(snap.looks.fill_colour);
  s.readal = snap.looks.readal;
  nem.buttons.cancel_result = snap.looks.cancel_result;
  nem.looks.RestoreOverlay(snap.looks.overlay_state, snap.looks.overlay_name, snap.looks.overlay_dx,
                           snap.looks.overlay_dy);

  nem.buttons.Reset();
  for (size_t n = 0; n < snap.buttons.size() && n < nem.buttons.buttons().size(); ++n) {
    const SavedScriptButton& b = snap.buttons[n];
    if (!b.picture.empty())
      nem.buttons.Set(static_cast<int32_t>(n), b.picture, b.x, b.y, &b.caption, b.caption_x, b.caption_y);
  }
  std::vector<ScriptGauge>& gauges = nem.buttons.gauges();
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
    if (g.shown != 0 && g.direction >= 4)
      s.Report(Caption::kDebug, Sjis("ゲージに設定された方向が不正です。"));
  }

  // The picture is composed again and brought in by the load fade, which gives the saved wait
  // state back when it ends.
  nem.scene.RedrawAllSprites();
  nem.scene.effects.Start(effect::kLoadFade, 0, 0, 0, 1280, 720, static_cast<int32_t>(nem.Ticks()),
                          snap.wait_state, snap.text_continues);
  nem.scene.effects.Current().d = kLoadFadeMs;
  nem.wait_state = 1;  // held until the fade ends
  nem.picture_change = 0;
  nem.transition_mark = 0;

  s.SetCaption(snap.memo.empty() ? s.title_text : s.title_text + Sjis(" － ") + snap.memo);
  nem.step_routine = CNemBase::StepRoutine::kScript;
  nem.SetSaveLoadAllowedInNormalPlay(1);

  RememberedSounds sounds;
  sounds.music_mode = snap.music.mode;
  sounds.music = snap.music.name;
  sounds.music_state = snap.music_state;
  sounds.voice_mode = snap.voice_or_effect.mode;
  sounds.voice = snap.voice_or_effect.name;
  sounds.ambient_mode = snap.ambient.mode;
  sounds.ambient = snap.ambient.name;
  nem.sound.RestartRemembered(sounds);

  nem.platform().log().Record("load", {platform::LogField::Num("slot", slot)});
  nem.persist.SaveReadText();
  return 1;
}

int CNemBase::SaveGame(int slot, std::span<const uint32_t> thumbnail, std::string_view comment) {
  return nem::SaveGame(*this, slot, thumbnail, comment);
}

int CNemBase::LoadGame(int slot, int confirm) {
  return nem::LoadGame(*this, slot, confirm == 1);
}

}  // namespace nem
