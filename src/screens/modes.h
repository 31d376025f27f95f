// The modal system screens (save/load, settings, galleries, message box, logo). Filled in by the
// system-screen work; until then a mode does not start and reports -1.
#pragma once

#include <string_view>

namespace nem {

class CNemBase;

enum class ModeId { kLogo, kSave, kLoad, kCG, kBGM, kH, kMovie, kEnd, kMsg, kConfig, kStigma };

class Modes {
 public:
  explicit Modes(CNemBase& nem) : nem_(nem) {}
  // Runs a screen modally; its result, or -1 when it does not start or the window closed.
  int Run(ModeId id, int arg = 0) { return -1; }
  bool Exists(ModeId id) const { return false; }
  // Quick save into and quick load from the quick slot (script command float 7 and 8).
  int QuickSave() { return -1; }
  int QuickLoad() { return -1; }
  // The display mode changed: the save screen's comment field follows it (the windowed field
  // unless the mode is the scaled full screen).
  void DisplayModeChanged(int mode) {}

 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
