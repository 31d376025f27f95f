// A channel's two-second ring buffer in the channel's own sample format, played by the mixer:
// a play cursor that wraps, a volume in hundredths of a decibel, and three notifications — when
// the cursor reaches the start of the buffer, when it reaches the middle, and when the buffer
// stops. The channel's streaming thread writes the half the cursor has just left; the mixer only
// reads the half it plays, so the two never touch the same samples.
//
// Play state, cursor, volume and notifications are used by the mixer: touch them with the device
// locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace nem::audio {

struct BufferFormat {
  int rate = 44100;  // 44,100 or 22,050
  int channels = 2;  // 1 or 2
  size_t BytesPerSecond() const { return static_cast<size_t>(rate) * channels * sizeof(int16_t); }
};

class SoundBuffer {
 public:
  explicit SoundBuffer(BufferFormat format);

  const BufferFormat& format() const { return format_; }
  size_t frames() const { return frames_; }
  size_t half_frames() const { return frames_ / 2; }
  size_t half_bytes() const { return half_frames() * format_.channels * sizeof(int16_t); }
  // The samples of half 0 or 1 (channels interleaved).
  int16_t* Half(int half) {
    return samples_.data() + static_cast<size_t>(half) * half_frames() * format_.channels;
  }
  void Clear();

  // The notifications: each sets its bit and signals `event` (one event wakes the channel's
  // thread for all three; the bits say which positions were passed).
  static constexpr uint32_t kAtStart = 1, kAtMiddle = 2, kAtStop = 4;
  void SetNotify(platform::Event* event) { notify_ = event; }
  // The bits set since the last call, cleared.
  uint32_t TakeNotifications();

  void Play();  // always looping, from the cursor
  void Stop();
  bool playing() const { return playing_; }
  void SetPosition(size_t frame) { cursor_ = frame % frames_; }
  size_t position() const { return cursor_; }
  void SetVolume(int volume);
  int volume() const { return volume_; }
  int32_t gain() const { return gain_; }

  // Mixer: adds `frames` frames from the cursor, scaled by the gain, to `acc` (the buffer's own
  // channel count, interleaved), advances the cursor and signals the notifications it passes.
  void MixInto(int32_t* acc, size_t frames);

 private:
  BufferFormat format_;
  size_t frames_;
  std::vector<int16_t> samples_;
  size_t cursor_ = 0;
  bool playing_ = false;
  int volume_ = 0;
  int32_t gain_ = 1 << 15;
  void Notify(uint32_t bit);

  platform::Event* notify_ = nullptr;
  uint32_t pending_ = 0;
};

}  // namespace nem::audio
