// The save-slot files and the system, global-variable and read-text files. Filled in by the
// persistence work; until then nothing is read or written and the defaults hold.
#pragma once

#include <cstdint>

namespace nem {

class CNemBase;

class Persistence {
 public:
  explicit Persistence(CNemBase& nem) : nem_(nem) {}
  void LoadSystemFile() {}
  void SaveSystemFile() {}
  void LoadGlobalFile() {}
  void SaveGlobalFile() {}
  void LoadReadText() {}
  void SaveReadText() {}
  void BuildSlotList() {}
  // Settings read from the system file (defaults of the settings screen until it exists).
  int display_mode = 0;
  int auto_pointer = 1;  // automatic pointer movement
  int content_switch = 0;

  int window_opacity = 70;  // message window opacity, percent
 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
