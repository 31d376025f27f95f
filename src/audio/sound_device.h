// The sound device of the game: 19 channels — music (0), ambient loop (1), voice (2) and 16
// effect slots (3–18) — mixed into the platform's audio stream. It depends only on the platform
// and on the game's archives; what it needs from the rest of the engine (messages, the skip
// state, the script's wait, the mouth animation) it asks of a SoundHost.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_channel.h"
#include "audio/sound_decoder.h"
#include "platform/platform.h"
#include "resource/resources.h"

namespace nem::audio {

inline constexpr int kChannelCount = 19;
inline constexpr int kMusicChannel = 0, kAmbientChannel = 1, kVoiceChannel = 2, kFirstEffectChannel = 3;

// A speaker's own voice setting (the settings screen keeps them).
struct SpeakerVoice {
  std::string prefix;  // voice file names of this speaker begin with it
  int attenuation = 0;
  bool on = true;
};

// The volume settings of the system file: attenuations 0 (full) to 100 (silent) and switches.
struct SoundSettings {
  int music = 0, voice = 0, effect = 0;
  bool music_on = true, voice_on = true, effects_on = true;  // effects: ambient sound too
  bool ducking = false;
  bool sound_fade = true;  // the fade step does nothing while off
  std::vector<SpeakerVoice> speakers;
};

// The names saved with a game: what plays on music and ambient and the last voice or effect,
// with their modes (music and ambient: 2 loop, 1 once; effects 1, 2 or 3 as PlaySound records).
struct RememberedSounds {
  std::string music, ambient, last;
  int music_mode = 0, ambient_mode = 0, last_mode = 0;
};

class SoundHost {
 public:
  virtual ~SoundHost() = default;
  // A message box with an OK button (caption and text Shift-JIS).
  virtual void ShowMessage(std::string_view caption, std::string_view text, platform::BoxIcon icon) = 0;
  // Skip mode is on: effects are not started.
  virtual bool Skipping() { return false; }
  // The backlog is open: lip-sync data is not loaded.
  virtual bool BacklogOpen() { return false; }
  // A voice started with lip-sync data: the sprites whose name begins with `speaker_prefix`
  // switch their lip-sync groups on.
  virtual void VoiceStarted(std::string_view voice_name) {}
  // The script's wait for a sound (an effect played with mode 1, or a fade) is over.
  virtual void SoundWaitEnded(int channel) {}
};

class SoundDevice {
 public:
  struct Options {
    // The pause after each channel is created, as the streaming thread gets going.
    uint32_t channel_start_pause_ms = 100;
  };

  SoundDevice(platform::Platform& platform, Resources& resources, SoundSettings& settings, SoundHost& host,
              Options options);
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Opens the platform's device and creates the 19 channels. Without a device (the platform
  // writes one line on standard error) every sound operation does nothing.
  bool Startup();
  void Shutdown();
  bool available() const { return available_; }

  // mode 0 loops, 1 plays once (effects: the script waits), 2 once without waiting. kind "bgm",
  // "env", "cv" or "se" (with slot 0–15). true when something started.
  bool PlaySound(int mode, std::string_view name, std::string_view kind, int slot);
  // Starts `path` (a loose file, or an archive member when `archive` is given) on `channel`.
  bool StartOnChannel(std::string_view name, int channel, bool loop, const ArchiveId* archive = nullptr);
  void StopChannel(int channel);
  void StopAll();
  void SetVolume(int attenuation, int channel);
  // Applies the settings to every channel (after the settings changed).
  void ApplySettings();
  // Starts a fade toward silence over `duration_ms`.
  void Fade(int channel, uint32_t duration_ms);
  // Every frame (and in every system screen's loop).
  void FadeStep();
  // The window message WM_USER + 1 for `channel`.
  void OnChannelEnded(int channel);
  // The sound commands' parts. `bgmon` with a text: nothing when the music playing is `name`
  // plus a four-character extension, else PlaySound; true when something started.
  bool PlayMusic(int mode, std::string_view name);
  // `bgmoff` / `envoff` once the variable is emptied: with a remembered name, either a fade
  // (true: the script waits, wait state 0x2000, until SoundHost::SoundWaitEnded) or, when
  // `immediate`, skipping, the switch off or the fade setting off, the name is forgotten and the
  // channel stops at once. 0 ms fades over 1200 ms.
  bool MusicOff(bool immediate, uint32_t fade_ms, bool skipping);
  bool AmbientOff(bool immediate, uint32_t fade_ms, bool skipping);
  // `seoff`: one slot, or all 16 for -1.
  void StopEffects(int slot);
  // `cvoff`.
  void StopVoice();
  // Back to the title: music, ambient, voice and the first effect channel stop and are forgotten.
  void StopForTitle();
  // The movie whose sound the mix carries (null: none).
  void SetMovie(CDirectShow* movie);

  // 1 while the speaking voice's mouth moves (lip-sync data), else 0.
  int VoiceLevel();
  bool Playing(int channel);
  // Whether what plays on `channel` goes on from its loop point at its end or plays out once
  // (music, the ambient loop and the first effect slot only).
  void SetLooping(int channel, bool loop);
  const std::string& ChannelName(int channel);
  RememberedSounds& remembered() { return remembered_; }
  static int ChannelForKind(std::string_view kind, int slot);  // -1 for an unknown kind
  static BufferFormat ChannelFormat(int channel);

 private:
  bool FadeOrStop(int channel, bool immediate, uint32_t fade_ms, bool skipping);
  int BaseAttenuation(int channel) const;
  int EffectiveAttenuation(int channel) const;
  void Report(std::string_view caption, std::string_view text);
  // Finds the file of a sound: loose file, then archive member; false when none exists.
  bool FindSound(std::string_view kind, const std::string& name, std::string& found, bool& in_archive,
                 ArchiveId& archive);
  bool OpenSource(SoundChannel& channel, std::string_view path, const ArchiveId* archive);
  void LoadLipSync(const std::string& name);
  SpeakerVoice* SpeakerOf(std::string_view voice_name);

  platform::Platform& platform_;
  Resources& resources_;
  SoundSettings& settings_;
  SoundHost& host_;
  Options options_;
  Mixer mixer_;
  std::array<std::unique_ptr<SoundChannel>, kChannelCount> channels_;
  bool available_ = false;
  RememberedSounds remembered_;
  int speaker_attenuation_ = 0;  // of the voice playing
  LipSync lip_sync_;
  bool lip_sync_loaded_ = false;
  uint32_t voice_start_ = 0;
};

}  // namespace nem::audio
