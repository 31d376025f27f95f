// The desktop sound device: one SDL audio device at 44,100 Hz, 16-bit stereo, whose callback
// pulls the program's mixer.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/platform.h"

namespace nem::platform::sdl {

class SdlAudio : public Audio {
 public:
  SdlAudio() = default;
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool Open(AudioSource& source) override;
  // Also closes SDL's audio part; call before SDL itself is shut down.
  void Close() override;
  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }

 private:
  static void Callback(void* self, uint8_t* stream, int bytes);

  std::recursive_mutex mutex_;  // the source and everything it reads
  AudioSource* source_ = nullptr;
  uint32_t device_ = 0;
  bool subsystem_ = false;
};

}  // namespace nem::platform::sdl
