// What the engine asks of the system screens (save/load, settings, galleries, message box, logo):
// each runs modally and returns when it closes.
#pragma once

#include <string>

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
  // The `movie` command: the movie screen plays "movie\NAME" of the game directory (extension
  // mpg when NAME has none) at (x, y). 0, or -1 when the window was closed.
  virtual int PlayMovie(const std::string& name, int x, int y) {
    (void)name, (void)x, (void)y;
    return -1;
  }
  // The `avi` command: "NAME.avi" of the game directory plays over the window while the game
  // waits. -1 when it cannot play.
  virtual int StartClip(const std::string& name) {
    (void)name;
    return -1;
  }
  // Whether the clip still plays; stopping it (the decide action).
  virtual bool ClipPlaying() { return false; }
  virtual void StopClip() {}
  // True once after a clip started by StartClip ended or was stopped (the engine's wait ends).
  virtual bool ClipFinished() { return false; }
  // Back to the title: the scene recollection's next visit starts on its first page.
  virtual void ResetForTitle() {}
};

}  // namespace nem
