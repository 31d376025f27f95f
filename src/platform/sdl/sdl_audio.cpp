/*
 * Connects one SDL device to the AudioSource handed to Open. SDL calls Callback on its own thread,
 * where the source fills the buffer under mutex_, the same mutex that Lock and Unlock expose. A
 * failed Open leaves no source set.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace nem::platform::sdl {

SdlAudio::~SdlAudio() {
  Close();
}

bool SdlAudio::Open(AudioSource& source) {
  {
    std::lock_guard lock(mutex_);
    source_ = &source;
  }
  // With the device already running, a second Open only replaces the source.
  if (device_) return true;
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "nem: no sound device (%s); the game plays without sound\n", SDL_GetError());
      std::lock_guard lock(mutex_);
      source_ = nullptr;
      return false;
    }
    subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = kAudioChannels;
  want.samples = 1024;  // 23 ms: a sound starts well within 50 ms of its command
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    std::fprintf(stderr, "nem: no sound device (%s); the game plays without sound\n", SDL_GetError());
    std::lock_guard lock(mutex_);
    source_ = nullptr;
    return false;
  }
  // SDL opens a device paused; without this the callback would never run.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

// The device is closed before the mutex is taken: a running callback may be waiting for that
// mutex, so holding it while SDL waits for the callback would deadlock.
void SdlAudio::Close() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
  }
  {
    std::lock_guard lock(mutex_);
    source_ = nullptr;
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

void SdlAudio::Callback(void* self, uint8_t* stream, int bytes) {
  auto& audio = *static_cast<SdlAudio*>(self);
  // One frame is a sample for both channels, 4 bytes, so 4096 bytes are 1024 frames.
  const size_t frames = static_cast<size_t>(bytes) / (sizeof(int16_t) * kAudioChannels);
  std::lock_guard lock(audio.mutex_);
  if (!audio.source_ || !audio.source_->Mix(reinterpret_cast<int16_t*>(stream), frames)) {
    std::memset(stream, 0, static_cast<size_t>(bytes));
  }
}

}  // namespace nem::platform::sdl
