// What the engine asks of the system screens (save/load, settings, galleries, message box, logo):
// each runs modally and returns when it closes.
#pragma once

namespace nem {

enum class ModeId { kLogo, kSave, kLoad, kCG, kBGM, kH, kMovie, kEnd, kMsg, kConfig, kStigma };

class IModes {
 public:
  virtual ~IModes() = default;
  // Runs a screen modally; its result, or -1 when it does not start or the window closed.
  virtual int Run(ModeId id, int arg) = 0;
  int Run(ModeId id) { return Run(id, 0); }
  virtual bool Exists(ModeId id) const = 0;
  // Quick save into and quick load from the quick slot (script command float 7 and 8).
  virtual int QuickSave() = 0;
  virtual int QuickLoad() = 0;
  // The display mode changed: the save screen's comment field follows it (the windowed field
  // unless the mode is the scaled full screen).
  virtual void DisplayModeChanged(int mode) = 0;
};

}  // namespace nem
