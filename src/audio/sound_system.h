// The sound channels (music, ambient, effects, voices). Filled in by the sound work; until then
// every call does nothing, so the rest of the engine can already call it.
#pragma once

#include <cstdint>
#include <string>

namespace nem {

class CNemBase;

class SoundSystem {
 public:
  explicit SoundSystem(CNemBase& nem) : nem_(nem) {}
  bool Startup() { return true; }
  void Shutdown() {}
  void StopAll() {}
  void StopChannel(int channel) {}
  // The lip-sync level of the voice channel for mouth animations; 0 while nothing speaks.
  int VoiceLevel() const { return 0; }
  // A channel's end notice (window message WM_USER + 1).
  void OnChannelEnded(int channel) {}
  // Back to the title: music, ambient, voice and the first effect channel stop (names forgotten,
  // a wait on the effect released), and the movie stops.
  void StopForTitle() {}

 private:
  [[maybe_unused]] CNemBase& nem_;
};

}  // namespace nem
