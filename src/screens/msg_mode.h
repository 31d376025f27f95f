// The program's own yes/no question: the box picture of the kind over the darkened screen (or
// over the paused movie's frame), a system voice, Yes and No buttons. Result 1 Yes, 2 No (also
// cancel), -1 when the box could not appear or the window was closed meanwhile.
#pragma once

#include "graphics/buffer.h"
#include "screens/prog_mode.h"

namespace nem {

// A movie the box may pause while it asks (the movie screen's player).
class PausableMovie {
 public:
  virtual ~PausableMovie() = default;
  virtual bool MoviePlaying() = 0;
  virtual void PauseMovie() = 0;
  virtual void ResumeMovie() = 0;
  // The frame now shown, as a 1280 x 720 picture (the screen outside the movie kept as it is).
  virtual void TakeMovieFrame(CBuffer& out) = 0;
};

class CMsgMode final : public IProgMode {
 public:
  explicit CMsgMode(ModeContext& context) : IProgMode(context) {}

  int Execute(int kind, PausableMovie* movie);

  void Enter() override;
  void Frame() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnUp() override { Navigate(); }
  void OnDown() override { Navigate(); }
  void OnLeft() override;
  void OnRight() override;

 private:
  void DrawElement(int element, int state);
  void Navigate();
  void Release();

  int kind_ = 0;
  int hover_ = kNoElement, previous_ = kNoElement;
  PausableMovie* movie_ = nullptr;
  bool movie_paused_ = false;
  CBuffer secondary_, back_dib_, secondary_tmp_, back_, yes_no_;
};

}  // namespace nem
