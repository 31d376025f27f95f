// What the engine asks of the persistence subsystem: the save-slot files and the system,
// global-variable and read-text files, and the settings the system file holds.
#pragma once

#include <cstdint>
#include <string_view>

namespace nem {

struct Settings;

// Settings read from the system file (the defaults hold until one is read).
struct StoredSettings {
  int display_mode = 0;
  int auto_pointer = 1;  // automatic pointer movement
  int content_switch = 0;
  int window_opacity = 70;  // message window opacity, percent
  // The screen-effects-off setting: screen transitions, fades and weather end at once or are not
  // drawn, and the system screens appear and leave without fading.
  int32_t no_fade = 0;
};

class IPersistence : public StoredSettings {
 public:
  virtual ~IPersistence() = default;
  virtual void LoadSystemFile() = 0;
  virtual void SaveSystemFile() = 0;
  virtual void LoadGlobalFile() = 0;
  virtual void SaveGlobalFile() = 0;
  virtual void LoadReadText() = 0;
  virtual void SaveReadText() = 0;
  virtual void BuildSlotList() = 0;

  // The read-text marks: `key` is the script position ("%s,%s,%s" of its three names, Shift-JIS).
  // MarkRead raises the key's number to `line`; a line counts as read once a higher number is
  // stored for its key.
  virtual void MarkRead(std::string_view /*key*/, int32_t /*line*/) {}
  virtual bool IsRead(std::string_view /*key*/, int32_t /*line*/) const { return false; }

  // The whole settings record the system file keeps (the settings screen edits it); null when
  // this part keeps none, and the screen then works on a record of its own.
  virtual Settings* SettingsRecord() { return nullptr; }

  // While 1, SaveReadText writes nothing (the marks in memory still change).
  int read_text_save_suppressed = 0;
};

}  // namespace nem
