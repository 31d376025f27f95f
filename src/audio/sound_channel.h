// One of the 19 sound channels: its two-second ring buffer, the decoder feeding it, and the
// streaming thread that refills a half each time the mixer's cursor leaves it. When the decoder
// runs short the channel either seeks back (a looping channel) or records the half that holds
// the end; once that half has played the channel posts its end notice (WM_USER + 1) to the
// main window, whose handler stops it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/sound_buffer.h"
#include "audio/sound_decoder.h"
#include "platform/platform.h"

namespace nem::audio {

inline constexpr uint32_t kSoundEndedMessage = 1;  // WM_USER + 1: a channel's sound ended

class SoundChannel {
 public:
  SoundChannel(int number, BufferFormat format, platform::Platform& platform, SoundReport report);
  ~SoundChannel();
  SoundChannel(const SoundChannel&) = delete;
  SoundChannel& operator=(const SoundChannel&) = delete;

  // Starts the streaming thread; false (the channel stays unusable) when it cannot.
  bool Create();
  // Ends the streaming thread (the channel must be stopped first).
  void Destroy();
  bool usable() const { return thread_ != nullptr; }

  int number() const { return number_; }
  SoundBuffer& buffer() { return buffer_; }
  SoundDecoder& decoder() { return decoder_; }

  // Main thread, before playing: the file, whether it loops, and whether the music's loop point
  // applies when it does.
  void Prepare(std::string name, bool loop, bool music_loop_point);
  // Fills one half from the decoder (or reports the end), under the channel's lock.
  void Refill(int half);
  // After the buffer has stopped and its thread has seen it: empties buffer and state.
  void Reset();
  // Waits (up to `timeout_ms`) until the thread has seen the buffer stop.
  bool WaitStopped(uint32_t timeout_ms) { return stopped_->Wait(timeout_ms); }

  // Changes whether the sound playing loops; the next refill follows it.
  void SetLooping(bool loop);
  // From now on the channel reports no end for what plays.
  void MarkStopRequested();
  const std::string& name() const { return name_; }
  bool looping() const { return loop_; }
  int end_half() const { return end_half_; }
  bool stop_requested() const { return stop_requested_; }

  // Fade and volume bookkeeping of the device.
  int attenuation = 0;
  bool fade_active = false;
  uint32_t fade_start = 0, fade_duration = 0;
  int fade_change = 0;
  bool waited = false;  // the script waits for this sound's end

 private:
  void Run();

  const int number_;
  platform::Platform& platform_;
  SoundBuffer buffer_;
  SoundDecoder decoder_;
  std::unique_ptr<platform::Lock> lock_;  // the channel's own: decoder, name, end half
  std::unique_ptr<platform::Event> wake_;
  std::unique_ptr<platform::Event> stopped_;
  std::unique_ptr<platform::Thread> thread_;
  bool exit_ = false;
  std::string name_;
  bool loop_ = false;
  bool music_loop_point_ = false;
  int end_half_ = -1;
  bool stop_requested_ = false;
};

}  // namespace nem::audio
