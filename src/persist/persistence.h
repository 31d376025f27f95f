// The persistence of a running game: the system file with the player's settings, the
// global-variable file and the read-text marks, all in the game's save folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/messages.h"
#include "core/persist.h"
#include "persist/global_file.h"
#include "persist/system_file.h"
#include "platform/platform.h"

namespace nem {

class Resources;
class VarTable;

class Persistence final : public IPersistence {
 public:
  // `globals` answers the script's table of global variables; it is asked only when a global
  // file is read or written, since the script engine is made after this part.
  Persistence(platform::Files& files, Messages& messages, Resources& resources,
              std::function<VarTable*()> globals);

  // Reads system.dat. A missing file, or one that is not a system file of the right size, is
  // (re)written with the defaults; an unreadable one is reported and the settings stay.
  void LoadSystemFile() override;
  void SaveSystemFile() override;
  // Reads global.dat into the global table (emptied first); a missing file is created empty.
  void LoadGlobalFile() override;
  void SaveGlobalFile() override;
  // Reads readal.dat into the marks (emptied first); a missing file is created empty.
  void LoadReadText() override;
  void SaveReadText() override;
  void BuildSlotList() override {}

  void MarkRead(std::string_view key, int32_t line) override { marks_.Mark(key, line); }
  bool IsRead(std::string_view key, int32_t line) const override { return marks_.IsRead(key, line); }
  Settings* SettingsRecord() override { return &system.settings; }

  // The whole record of the system file. The StoredSettings fields are the engine's copies of
  // some of its values: filled from it on load, written back into it on save.
  SystemData system;
  ReadMarks& marks() { return marks_; }

  // The save folder ("<game folder>save") and a file inside it.
  std::string SavePath(std::string_view file_name) const;

 private:
  void TakeSettings();
  bool Write(std::string_view file_name, std::span<const uint8_t> bytes, const char* failure_utf8);

  platform::Files& files_;
  Messages& messages_;
  Resources& resources_;
  std::function<VarTable*()> globals_;
  ReadMarks marks_;
};

}  // namespace nem
