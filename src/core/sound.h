// What the engine asks of the sound subsystem: the channels (music, ambient, effects, voices).
#pragma once

#include <cstdint>
#include <string>

namespace nem {

// What a saved game keeps of the sounds: the play mode (2 loop, 1 once, 0 none) and the file of
// the music, of the last voice or effect and of the ambient sound, and the music state value.
struct RememberedSounds {
  int music_mode = 0;
  int music_state = 0;
  std::string music;
  int voice_mode = 0;
  std::string voice;
  int ambient_mode = 0;
  std::string ambient;
};

class ISoundSystem {
 public:
  virtual ~ISoundSystem() = default;
  virtual bool Startup() = 0;
  virtual void Shutdown() = 0;
  virtual void StopAll() = 0;
  virtual void StopChannel(int channel) = 0;
  // The lip-sync level of the voice channel for mouth animations; 0 while nothing speaks.
  virtual int VoiceLevel() const = 0;
  // A channel's end notice (window message WM_USER + 1).
  virtual void OnChannelEnded(int channel) = 0;
  // Back to the title: music, ambient, voice and the first effect channel stop (names forgotten,
  // a wait on the effect released), and the movie stops.
  virtual void StopForTitle() = 0;
  // A system screen's voice (file name, Shift-JIS): played once as a sound effect, nothing waits
  // for it. A sound system without voices ignores it.
  virtual void PlaySystemVoice(const std::string& name) { (void)name; }
  // Whether the system voice's effect channel still sounds (the screens wait for it to end).
  virtual bool SystemVoicePlaying() const { return false; }
  // The effect channel the system voices use; the screens stop it when they leave.
  static constexpr int kSystemVoiceChannel = 3;
  // The sounds a saved game names; nothing while no sound system runs.
  virtual RememberedSounds Remembered() const { return {}; }
  // After a load: the saved music started again by name (looping when its mode was 2, else
  // once) and the ambient sound when it looped. The remembered names become the saved ones.
  virtual void RestartRemembered(const RememberedSounds& /*saved*/) {}
};

}  // namespace nem
