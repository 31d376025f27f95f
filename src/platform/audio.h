// The sound device the platform offers: one output stream of 44,100 Hz, 16-bit stereo, pulled
// from the program's mixer. The desktop program plays it through SDL; the headless platform
// mixes it on the virtual clock (and can write it to a WAV file).
#pragma once

#include <cstddef>
#include <cstdint>

namespace nem::platform {

inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Fills `frames` frames (left, right interleaved) of the output. Runs on the device's thread,
  // with the device locked. Returns false when nothing plays: the output is silence, and the
  // device may stop asking until the next change made under Lock().
  virtual bool Mix(int16_t* out, size_t frames) = 0;
};

class Audio {
 public:
  virtual ~Audio() = default;
  // Starts pulling from `source`. false, with one line on standard error, when there is no
  // device: the program then plays silently. Opening again replaces the source.
  virtual bool Open(AudioSource& source) = 0;
  // Stops pulling; once it returns, Mix is not called any more.
  virtual void Close() = 0;
  // Around every change of what Mix reads; recursive, any thread.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// The device of a platform that has none.
class NoAudio : public Audio {
 public:
  bool Open(AudioSource&) override { return false; }
  void Close() override {}
  void Lock() override {}
  void Unlock() override {}
};

// Holds the device locked for a scope.
class AudioLock {
 public:
  explicit AudioLock(Audio& audio) : audio_(audio) { audio_.Lock(); }
  ~AudioLock() { audio_.Unlock(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  Audio& audio_;
};

}  // namespace nem::platform
