// The music room: eight tracks as title buttons, and buttons for continuous play, repeat, stop
// and back. A chosen track plays on the music channel; the play mode (once, continuous, repeat)
// decides what follows its end. The game's music stops while the room is open and starts again
// when it closes. Result 0, or -1 when a picture or surface is missing or the window closed.
#pragma once

#include <string>

#include "graphics/buffer.h"
#include "screens/prog_mode.h"

namespace nem {

class CBGMMode final : public IProgMode {
 public:
  enum PlayMode { kPlayOnce = 0, kContinuous = 1, kRepeat = 2 };

  explicit CBGMMode(ModeContext& context) : IProgMode(context) {}

  int Execute();

  void Enter() override;
  void Frame() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnArrow(ModeInput arrow) override { Navigate(arrow); }

  // What the room shows now (for tests).
  int playing_track() const { return playing_track_; }
  int play_mode() const { return mode_; }

 private:
  enum { kNormal, kHover, kPressed };
  bool LoadSheet(const char* name, CBuffer& out);
  // The element in `state` (hover becomes the fourth picture for a mode that is on or the track
  // that plays), over the background, into `dst`.
  void DrawElement(int element, int state, CBuffer& dst);
  void UpdateHover();        // the element under the pointer drawn in its hover state
  void Redraw(int element);  // into the front screen, hover state when the pointer is on it
  void RedrawAll();
  void PlayTrack(int track);
  void StopTrack();
  void Leave();
  // Once the room has stopped the game's music: the room's piece stops and is forgotten, and
  // the game's music plays again.
  void RestoreGameMusic();
  void Navigate(ModeInput key);
  void Release();

  int hover_ = kNoElement, previous_ = kNoElement;
  int playing_track_ = kNoElement;  // 0-7, or kNoElement
  bool started_ = false;            // a track was started and has not been stopped
  bool looping_ = false;            // the loop state last given to the music channel
  bool music_taken_ = false;        // the game's music was stopped and is still to be restarted
  int mode_ = kPlayOnce;
  std::string game_music_;  // the game's music at entry (the script's `bgm`), restarted on leaving
  CBuffer back_, chip_, titles_, backup_;
};

}  // namespace nem
