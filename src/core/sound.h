// What the engine asks of the sound subsystem: the channels (music, ambient, effects, voices).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nem {

class CDirectShow;

// The sound settings of the system file: attenuations 0 (full) to 100 (silent) and switches. The
// defaults are those of a first start.
struct SoundLevels {
  int music = 60, voice = 0, effect = 50;
  bool music_on = true, voice_on = true, effects_on = true;  // effects: ambient sound too
  bool ducking = false;
  bool sound_fade = true;
  // A speaker's own voice: file names beginning with `prefix` play at `attenuation` on top of
  // the voice setting, and not at all while `on` is false.
  struct Speaker {
    std::string prefix;
    int attenuation = 0;
    bool on = true;
  };
  std::vector<Speaker> speakers;
};

// The sound names a saved game keeps: music and ambient with their modes (2 loop, 1 once) and the
// last voice or effect (1, 2 or 3 as the effect was played).
struct SoundNames {
  std::string music, ambient, last;
  int music_mode = 0, ambient_mode = 0, last_mode = 0;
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

  // Every frame, and in the loop of every system screen: the volume fades.
  virtual void FadeStep() {}
  // The settings changed (loaded or edited): every channel takes its new volume.
  virtual void ApplySettings(const SoundLevels&) {}
  // mode 0 loops, 1 once (an effect: the script waits), 2 once without waiting; kind "bgm",
  // "env", "cv" or "se" with its slot. Names are Shift-JIS. true when something started.
  virtual bool PlaySound(int, std::string_view, std::string_view, int) { return false; }
  // `bgmon` with a text: nothing when that music (the name without its extension) plays.
  virtual bool PlayMusic(int, std::string_view) { return false; }
  // `bgmoff` / `envoff`: true when a fade started and the script is to wait (wait state 0x2000).
  virtual bool MusicOff(bool, uint32_t, bool) { return false; }
  virtual bool AmbientOff(bool, uint32_t, bool) { return false; }
  // `seoff`: one effect slot 0-15, or all 16 for -1.
  virtual void StopEffects(int) {}
  // `cvoff`: the voice stops without reporting an end.
  virtual void StopVoice() {}
  // A voice line of the printer or the backlog's replay: plays once on the voice channel.
  virtual void PlayVoice(std::string_view) {}
  // The voice of a system screen: once on the first effect channel, nothing waits for it.
  virtual void PlaySystemVoice(std::string_view) {}
  // Whether the system voice's effect channel still sounds (the screens wait for it to end).
  virtual bool SystemVoicePlaying() const { return false; }
  // The effect channel the system voices use; the screens stop it when they leave.
  static constexpr int kSystemVoiceChannel = 3;
  // The movie whose sound is mixed with the channels (null: none); its owner sets it while the
  // movie exists.
  virtual void SetMovieSound(CDirectShow*) {}
  // The names a save keeps, and their return on load.
  virtual SoundNames Remembered() const { return {}; }
  virtual void Restore(const SoundNames&) {}
  // The music room: whether the music channel still holds a piece (false once the piece ended
  // and its end notice was handled, or it was stopped), switching the piece playing between
  // looping and playing once, and the player's music switch.
  virtual bool MusicPlaying() const { return false; }
  virtual void SetMusicLoop(bool /*loop*/) {}
  virtual bool MusicSwitchOn() const { return true; }
};

}  // namespace nem
