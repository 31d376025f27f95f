/*
 * Loads and saves the settings, the global variables and the read-text marks as three files in the
 * save folder. Reading goes through ReadWholeFile and a decoder, writing through an encoder and
 * Write, which reports a failure to the player. A missing file is created on load, while one that
 * exists but cannot be read is reported and left alone. The settings live twice, in `system` and
 * in the engine's own fields, and TakeSettings carries them from the first to the second.
 */
#include "persist/persistence.h"

#include "persist/file_store.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "script/var_table.h"

namespace nem {
namespace {

constexpr std::string_view kSystemFile = "system.dat";
constexpr std::string_view kGlobalFile = "global.dat";
constexpr std::string_view kReadTextFile = "readal.dat";

}  // namespace

Persistence::Persistence(platform::Files& files, Messages& messages, Resources& resources,
                         std::function<VarTable*()> globals)
    : files_(files), messages_(messages), resources_(resources), globals_(std::move(globals)) {
  TakeSettings();
}

std::string Persistence::SavePath(std::string_view file_name) const {
  // No separator is put between the two folders, so game_folder() has to end with its own.
  return resources_.game_folder() + "save\\" + std::string(file_name);
}

void Persistence::TakeSettings() {
  display_mode = system.settings[Settings::kScreenMode];
  auto_pointer = system.settings[Settings::kAutoPointer];
  window_opacity = system.settings[Settings::kWindowOpacity];
  no_fade = system.settings[Settings::kNoFade] != 0 ? 1 : 0;
  content_switch = system.content_switch;
}

bool Persistence::Write(std::string_view file_name, std::span<const uint8_t> bytes,
                        const char* failure_utf8) {
  if (WriteFileSafely(files_, SavePath(file_name), bytes)) return true;
  messages_.Show(Caption::kConfirm, Sjis(failure_utf8));
  return false;
}

void Persistence::LoadSystemFile() {
  const std::string path = SavePath(kSystemFile);
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(files_, path);
  if (!bytes && files_.Exists(path)) {
    messages_.Show(Caption::kError, Sjis("システム情報のロードに失敗しました。"));
    return;
  }
  Result<SystemData> data = bytes ? DecodeSystemFile(*bytes) : Result<SystemData>(SystemData{});
  if (bytes && data) {
    system = std::move(*data);
    TakeSettings();
    return;
  }
  // Missing, or not a system file: the defaults, written at once so the next start reads them.
  system = SystemData{};
  // SaveSystemFile copies the engine's fields back into the record, so they must take the defaults
  // first; otherwise old values would end up in the new file.
  TakeSettings();
  SaveSystemFile();
}

void Persistence::SaveSystemFile() {
  system.settings[Settings::kScreenMode] = display_mode;
  system.settings[Settings::kAutoPointer] = auto_pointer;
  system.settings[Settings::kWindowOpacity] = window_opacity;
  system.content_switch = content_switch;
  system.settings.Clamp();
  // Clamp may have changed values, so the engine's fields are taken again to match what is
  // written.
  TakeSettings();
  Write(kSystemFile, EncodeSystemFile(system), "システム情報のセーブに失敗しました。");
}

void Persistence::LoadGlobalFile() {
  VarTable* globals = globals_ ? globals_() : nullptr;
  if (!globals) return;
  // Emptied before the read, so a failed load leaves no variables from an earlier state.
  globals->Clear();
  const std::string path = SavePath(kGlobalFile);
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(files_, path);
  if (!bytes) {
    if (files_.Exists(path)) {
      messages_.Show(Caption::kError, Sjis("グローバル変数のロードに失敗しました。"));
    } else {
      SaveGlobalFile();
    }
    return;
  }
  Result<VarTable> table = DecodeGlobalFile(*bytes);
  if (!table) {
    messages_.Show(Caption::kError, Sjis("グローバル変数のロードに失敗しました。"));
    return;
  }
  *globals = std::move(*table);
}

void Persistence::SaveGlobalFile() {
  const VarTable* globals = globals_ ? globals_() : nullptr;
  if (!globals) return;
  Write(kGlobalFile, EncodeGlobalFile(*globals), "グローバル変数のセーブに失敗しました。");
}

void Persistence::LoadReadText() {
  marks_.Clear();
  const std::string path = SavePath(kReadTextFile);
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(files_, path);
  if (!bytes) {
    if (files_.Exists(path)) {
      messages_.Show(Caption::kError, Sjis("既読情報のロードに失敗しました。"));
    } else {
      // Written directly and not through SaveReadText, so the file is created even while
      // read_text_save_suppressed is set.
      Write(kReadTextFile, marks_.Encode(), "既読情報のセーブに失敗しました。");
    }
    return;
  }
  Result<ReadMarks> marks = ReadMarks::Decode(*bytes);
  if (!marks) {
    messages_.Show(Caption::kError, Sjis("既読情報のロードに失敗しました。"));
    return;
  }
  marks_ = std::move(*marks);
}

void Persistence::SaveReadText() {
  if (read_text_save_suppressed != 0) return;
  Write(kReadTextFile, marks_.Encode(), "既読情報のセーブに失敗しました。");
}

}  // namespace nem
