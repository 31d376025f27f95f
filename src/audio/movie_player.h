// The movie player: decodes a movie file with FFmpeg (any container and codec it reads), shows its
// frames from a frame thread of its own and hands its sound to the mixer.
//
// Time: the movie runs on the platform's fine clock (virtual in headless runs). The frame shown at
// clock time t is the one with the latest timestamp not after the movie position at t, so a
// headless run shows the same frames at the same times on every machine. The frame thread wakes
// about every 30 ms (30 ms minus the time its pass took), and earlier when the next frame is due
// sooner.
//
// Picture: each new frame is converted to 32-bit BGRA at the video's size and handed to an
// IMovieSink with the movie position (x, y); CMovieScreenSink copies it into the 1280 x 720 screen.
//
// Sound: the movie's sound track is decoded ahead of the picture, resampled to 44,100 Hz 16-bit
// stereo and kept in a queue the mixer pulls from (MixAudio), attenuated by the movie volume.
//
// Threads: the control calls (Open, Play, Pause, Seek, Close ...) and the frame thread's passes
// exclude each other through the player's lock; a pass is short (one decode step), so no call
// waits for long. MixAudio never takes that lock: it may run on the sound device's thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/buffer.h"
#include "platform/platform.h"
#include "platform/threading.h"

namespace nem {

// Where the movie's frames go.
class IMovieSink {
 public:
  virtual ~IMovieSink() = default;
  // A new frame: `frame` is the whole picture (BGRA, the video's size), `at` the screen position of
  // its top-left corner. Runs on the frame thread with the player's lock held.
  virtual void OnMovieFrame(const CBuffer& frame, platform::Point at) = 0;
};

// Copies each frame into a screen buffer (clipped to it), then reports the screen rectangle it
// covered so the engine can present it.
class CMovieScreenSink : public IMovieSink {
 public:
  explicit CMovieScreenSink(CBuffer& screen, std::function<void(const platform::Rect&)> present = {})
      : screen_(screen), present_(std::move(present)) {}
  void OnMovieFrame(const CBuffer& frame, platform::Point at) override;
  int frames() const { return frames_; }

 private:
  CBuffer& screen_;
  std::function<void(const platform::Rect&)> present_;
  int frames_ = 0;
};

class MovieDecoder;

class CDirectShow : public CThread {
 public:
  // The warning box: caption and text in Shift-JIS. The engine shows it with the main window
  // brought to the front and the warning icon.
  using MessageFn = std::function<void(std::string_view caption, std::string_view text)>;

  static constexpr int32_t kScreenWidth = 1280;
  static constexpr int32_t kScreenHeight = 720;
  static constexpr uint32_t kPassMs = 30;
  static constexpr int kVolumeSilent = -10000;

  // `sink` receives the frames (may be null: frames are decoded and dropped; Open then reports
  // that there is nothing to draw into). `message` may be null.
  CDirectShow(platform::Platform& platform, IMovieSink* sink, MessageFn message);
  ~CDirectShow() override;

  // The frame thread: Start (0 ok) once at engine start-up, Stop at shutdown. Between movies it
  // sleeps without a time-out, so an idle player costs nothing.
  void Stop() override;
  void Run() override;

  // Opens `path` (a game path: '\\' or '/', any case, Shift-JIS names). 0, or -1 with the warning
  // box when the file is missing, damaged or holds no picture FFmpeg can decode. A movie without
  // a sound track opens (it plays silently) after the warning box said so. Closes a movie that is
  // still open first.
  int Open(std::string_view path);
  // Stops, silences the sound and forgets the movie. Always returns at once.
  void Close();
  bool opened() const { return decoder_ != nullptr; }

  // From the start, at the volume set last. 0, or -1 when nothing is open.
  int Play();
  // Only while running: sets the pause mark and keeps the position. 0, or -1 when not running.
  int Pause();
  // Only while the pause mark is set: clears it and runs on from the kept position (at the end
  // of the movie that is the end again). 0 or -1.
  int Resume();
  // Pause, then (when a movie is open) let the frame thread work and wake it.
  void Halt();
  // 1 while the movie plays (open, not paused, not at its end).
  int Running();
  int Paused();
  // The end of a movie that does not loop was reached (the player paused itself there).
  bool Ended();

  int GetLoop() const { return loop_ ? 1 : 0; }
  // 1 when the flag already had this value, else 0.
  int SetLoop(int loop);

  int32_t GetPositionMs();
  int32_t GetPositionFrames();
  // Moves to `ms` (clamped to the movie); the frame there is shown at the next pass even while
  // paused. 0, or -1 when nothing is open.
  int Seek(int32_t ms);
  int32_t DurationMs();

  // Attenuation 0 (full) .. 100 (silent), as the sound channels take it.
  void SetVolume(int attenuation);
  int GetVolume() const { return attenuation_; }
  // The settings' music switch: while off the movie is silent.
  void SetMusicSwitch(bool on);
  // −a²/2 hundredths of a decibel, −10000 at 100.
  static int AttenuationToVolume(int attenuation);
  // The amplitude factor of a volume in hundredths of a decibel, 1 << 15 for full.
  static int32_t VolumeGain(int volume);

  void SetPosition(int32_t x, int32_t y);
  // x, y, x + video width, y + video height (0 sizes when nothing is open).
  platform::Rect MovieRect() const;
  // The video covers the whole screen (at least 1280 x 720).
  bool CoversScreen() const { return width_ >= kScreenWidth && height_ >= kScreenHeight; }
  int32_t video_width() const { return width_; }
  int32_t video_height() const { return height_; }
  bool has_audio() const { return has_audio_; }

  // The frame thread works only while the run flag is 1; busy is 1 while it is inside a pass.
  void SetRunFlag(int run);
  int run_flag() const { return run_; }
  int busy() const { return busy_; }
  // The thread between movies: suspended, it sleeps until resumed (or stopped).
  void SuspendThread();
  void ResumeThread();
  // The application state (4: the window is gone); the frame thread does nothing at 4.
  void SetAppState(int state);

  // The mixer's pull: adds the movie's next `frames` frames of 44,100 Hz stereo (left, right
  // interleaved), attenuated, to `stereo` (clipped to 16 bits / summed into 32 bits). Returns
  // how many frames it added: 0 while nothing plays, fewer than asked when the decoder has not
  // got that far yet (the rest stays as it was). Any thread; never waits on the frame thread.
  size_t MixAudio(int16_t* stereo, size_t frames);
  size_t MixAudio(int32_t* stereo, size_t frames);

 private:
  template <typename Sample>
  size_t MixInto(Sample* stereo, size_t frames);
  // One pass of the frame pump; returns the ms to wait before the next (kInfinite: until woken).
  uint32_t Pass();
  // The position in microseconds from the start of the movie.
  int64_t PositionUs();
  void Report(std::string_view call_utf8, std::string_view detail);
  void ClearAudio();
  // Appends resampled sound (null: silence) for the mixer.
  void QueueAudio(const int16_t* stereo, size_t frames);
  void ApplyGain();
  void Wake();

  platform::Platform& platform_;
  IMovieSink* sink_;
  MessageFn message_;
  std::unique_ptr<platform::Event> wake_;
  std::unique_ptr<MovieDecoder> decoder_;

  // Under the player's lock.
  bool playing_ = false;  // the clock runs
  bool paused_ = false;   // the pause mark
  bool ended_ = false;
  bool show_now_ = false;  // a seek asks for the frame at the position even while paused
  int64_t base_us_ = 0;    // the position when the clock last started or stopped
  uint32_t start_tick_ = 0;
  bool loop_ = false;
  int attenuation_ = 0;
  bool music_on_ = true;
  int32_t x_ = 0, y_ = 0;
  int32_t width_ = 0, height_ = 0;
  bool has_audio_ = false;
  std::atomic<int> run_ = 1;
  std::atomic<int> busy_ = 0;
  std::atomic<bool> suspended_ = false;
  std::atomic<bool> stopping_ = false;
  std::atomic<int> app_state_ = 0;

  // The sound queue, shared with the mixer's thread.
  std::mutex audio_mutex_;
  std::vector<int16_t> audio_;  // stereo frames not yet mixed, from audio_read_
  size_t audio_read_ = 0;       // samples of audio_ already mixed
  bool audio_live_ = false;     // the mixer may take sound (playing, not paused)
  int32_t gain_ = 1 << 15;

  friend class MovieDecoder;
};

}  // namespace nem
