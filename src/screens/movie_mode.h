// The movie screen: one movie file played over the screen through the movie player; it ends
// with the movie or when the player cancels. The yes/no box may pause it while it asks.
#pragma once

#include <memory>
#include <string>

#include "audio/movie_player.h"
#include "graphics/buffer.h"
#include "screens/msg_mode.h"
#include "screens/prog_mode.h"

namespace nem {

class CMovieMode final : public IProgMode, public PausableMovie {
 public:
  explicit CMovieMode(ModeContext& context);
  ~CMovieMode() override;

  // Plays `path` (a game path) with its top-left corner at (x, y). 0, or -1 when the window
  // was closed before or during the movie or the screen's surface could not be made.
  // `name` is what the log records call it.
  int Execute(const std::string& path, const std::string& name, int32_t x, int32_t y);

  void Enter() override;
  void Frame() override;
  // While the movie runs only the screen around it is painted; paused, the whole rectangle.
  void Paint(int32_t dx, int32_t dy, int32_t width, int32_t height, int32_t sx, int32_t sy) override;

  // The yes/no box's view of the player.
  bool MoviePlaying() override { return player_ && player_->Running() == 1; }
  void PauseMovie() override;
  void ResumeMovie() override;
  void TakeMovieFrame(CBuffer& out) override;

  // A clip played over the game without a screen of its own (the `avi` command): started,
  // asked whether it still plays, stopped.
  int StartClip(const std::string& path, const std::string& name);
  bool ClipPlaying();
  void StopClip();

  CDirectShow& player() { return *player_; }
  bool has_player() const { return player_ != nullptr; }

 private:
  bool StartMovie();
  void StopMovie();
  void PresentRect(const platform::Rect& r);

  std::unique_ptr<CMovieScreenSink> sink_;
  std::unique_ptr<CDirectShow> player_;
  std::string path_, name_;
  int32_t x_ = 0, y_ = 0;
  bool clip_ = false;
  CBuffer back_, secondary_;
};

}  // namespace nem
