// The movie screen.
#include "screens/movie_mode.h"

#include <cstring>

#include "graphics/graphics.h"
#include "persist/settings.h"

namespace nem {

namespace {
// Plays a movie over the front screen, either as a screen of its own through Execute or as a clip
// over the running game through StartClip. Both go through StartMovie and StopMovie and share one
// player, whose frame thread is resumed for a movie and suspended after it. Movie frames land in
// the front screen and PresentRect shows them, while Paint draws just the area around them.
// Execute keeps a copy of the earlier screen and puts it back at the end; a clip does not.
constexpr size_t kScreenBytes = size_t{1280} * 720 * 4;
}

CMovieMode::CMovieMode(ModeContext& context) : IProgMode(context) {
  // The player gets a raw pointer to this sink. sink_ is declared before player_ and so is
  // destroyed after it; keep that order.
  sink_ = std::make_unique<CMovieScreenSink>(c_.graphics.screens.front().buffer(),
                                             [this](const platform::Rect& r) { PresentRect(r); });
  player_ = std::make_unique<CDirectShow>(
      c_.platform, sink_.get(),
      [this](std::string_view, std::string_view text) { c_.messages.Warning(text); });
  // The frame thread starts once and sleeps between movies.
  player_->Start();
  // The run flag goes down and busy() must turn false before the thread is suspended, so that it
  // is not frozen in the middle of its work.
  player_->SetRunFlag(0);
  while (player_->busy()) c_.platform.clock().Sleep(1);
  player_->SuspendThread();
  // The movie's sound goes into the sound device's mix at the player's music level.
  if (const Settings* settings = c_.persist.SettingsRecord()) {
    player_->SetVolume((*settings)[Settings::kMusicVolume]);
    player_->SetMusicSwitch((*settings)[Settings::kMusicOn] != 0);
  }
  // The sound system receives a plain pointer, so the destructor has to take it back.
  c_.sound.SetMovieSound(player_.get());
}

CMovieMode::~CMovieMode() {
  // Must come first: the sound system may not keep a pointer to a player that is being closed and
  // destroyed.
  c_.sound.SetMovieSound(nullptr);
  player_->Close();
  player_->Stop();
}

void CMovieMode::PresentRect(const platform::Rect& r) {
  // Runs on the frame thread: the frame is in the front screen already.
  c_.graphics.screens.MarkChanged();
  c_.platform.display().Present(std::as_const(c_.graphics.screens).front().pixels(), 1280, r);
}

int CMovieMode::Execute(const std::string& path, const std::string& name, int32_t x, int32_t y) {
  if (close_seen == 1) return -1;
  c_.host.AddHook(*this);
  result = -1;
  CBuffer& front = Front();
  // A failure here does not stop the movie; the earlier screen is just not restored afterwards.
  if (secondary_.Create(CBuffer::kMemory, 720, 1280, nullptr) == CBuffer::kOk)
    std::memcpy(secondary_.Row(0), front.Row(0), kScreenBytes);
  if (!CreateSurface(back_, 1280, 720, "Back Surface")) {
    secondary_.Release();
    c_.host.RemoveHook(*this);
    return -1;
  }
  const int in_frame = c_.flags.in_frame;
  c_.flags.in_frame = 0;
  path_ = path;
  name_ = name;
  x_ = x;
  y_ = y;
  pointer = {0, 0};
  Enter();
  Run();
  // Reached with the movie still open when the loop ended without Frame stopping it.
  if (player_->opened()) StopMovie();
  back_.Release();
  // The screen shown before the movie comes back.
  if (!secondary_.empty()) {
    std::memcpy(Front().Row(0), secondary_.Row(0), kScreenBytes);
    const int kept = result;
    result = 0;  // so that Paint draws even after a close request
    IProgMode::Paint(0, 0, 1280, 720, 0, 0);
    result = kept;
  }
  secondary_.Release();
  c_.flags.in_frame = in_frame;
  c_.host.RemoveHook(*this);
  running = 0;
  return result;
}

// Position and file are set while the thread still sleeps, and it is resumed only after the run
// flag is up. When the file does not open, the thread stays suspended.
bool CMovieMode::StartMovie() {
  player_->SetPosition(x_, y_);
  if (player_->Open(path_) == -1) return false;
  player_->Play();
  player_->SetRunFlag(1);
  while (player_->busy()) c_.platform.clock().Sleep(1);
  player_->ResumeThread();
  // The frame thread presents the movie's frames itself while it runs; StopMovie sets this back to
  // 1.
  present_after_frame = 0;
  c_.platform.log().Record(
      "movie", {platform::LogField::Text("name", name_), platform::LogField::Text("op", "start")});
  return true;
}

void CMovieMode::StopMovie() {
  player_->Close();
  player_->SetRunFlag(0);
  while (player_->busy()) c_.platform.clock().Sleep(1);
  player_->SuspendThread();
  present_after_frame = 1;
  c_.platform.log().Record("movie",
                           {platform::LogField::Text("name", name_), platform::LogField::Text("op", "end")});
}

void CMovieMode::Enter() {
  running = 1;
  result = 0;
  // result stays 0 here, so a movie that cannot be opened is not reported as -1.
  if (!StartMovie()) running = 0;
}

void CMovieMode::Frame() {
  // A paused player with no loop set counts as a finished movie.
  if ((player_->Paused() && player_->GetLoop() == 0) || Held(ModeInput::kCancel)) {
    StopMovie();
    running = 0;
  }
  c_.platform.clock().Sleep(1);
}

// The requested rectangle is ignored while the movie runs; four strips around it are painted
// instead. A movie at (320, 180) to (960, 540) leaves strips of 1280 x 180 above and below and 320
// x 360 at either side.
void CMovieMode::Paint(int32_t dx, int32_t dy, int32_t width, int32_t height, int32_t sx, int32_t sy) {
  if (!player_->opened() || player_->Paused()) {
    IProgMode::Paint(dx, dy, width, height, sx, sy);
    return;
  }
  if (player_->CoversScreen()) return;  // the movie owns every pixel
  const platform::Rect m = player_->MovieRect();
  // Clamping keeps the strips on the screen: a left edge of -100 becomes 0 and gives a left strip
  // of width 0.
  const int32_t left = std::clamp(m.left, 0, 1280), right = std::clamp(m.right, 0, 1280);
  const int32_t top = std::clamp(m.top, 0, 720), bottom = std::clamp(m.bottom, 0, 720);
  IProgMode::Paint(0, 0, 1280, top, 0, 0);
  IProgMode::Paint(0, bottom, 1280, 720 - bottom, 0, bottom);
  IProgMode::Paint(0, top, left, bottom - top, 0, top);
  IProgMode::Paint(right, top, 1280 - right, bottom - top, right, top);
}

void CMovieMode::PauseMovie() {
  player_->Pause();
}

void CMovieMode::ResumeMovie() {
  player_->Resume();
}

// The buffer must hold a full 1280 x 720 screen at 4 bytes a pixel. CMsgMode pauses the movie
// before calling, so that no new frame is drawn during the copy.
void CMovieMode::TakeMovieFrame(CBuffer& out) {
  // The player draws each frame into the front screen, so the frame now shown is there.
  std::memcpy(out.Row(0), std::as_const(c_.graphics.screens).front().buffer().Row(0), kScreenBytes);
}

int CMovieMode::StartClip(const std::string& path, const std::string& name) {
  // The shared player has to be free first. Stopping before name_ changes also puts the old name
  // into the end record.
  if (player_->opened()) StopMovie();
  path_ = path;
  name_ = name;
  x_ = 0;
  y_ = 0;
  clip_ = true;
  return StartMovie() ? 0 : -1;
}

bool CMovieMode::ClipPlaying() {
  return clip_ && player_->opened() && !player_->Ended();
}

void CMovieMode::StopClip() {
  // With no clip started, a full-screen movie is left alone.
  if (!clip_) return;
  clip_ = false;
  if (player_->opened()) StopMovie();
}

}  // namespace nem
