// The engine's sound part: the sound device with its 19 channels, and the engine's side of what
// the device asks (message boxes, the skip state, the script's waits).
#pragma once

#include <string_view>

#include "audio/sound_device.h"
#include "core/engine_flags.h"
#include "core/messages.h"
#include "core/sound.h"

namespace nem::audio {

class SoundSystem final : public ISoundSystem, private SoundHost {
 public:
  SoundSystem(platform::Platform& platform, EngineFlags& flags, Messages& messages, Resources& resources,
              SoundDevice::Options options = {});
  ~SoundSystem() override;

  bool Startup() override;
  void Shutdown() override;
  void StopAll() override;
  void StopChannel(int channel) override;
  int VoiceLevel() const override;
  void OnChannelEnded(int channel) override;
  void StopForTitle() override;
  void FadeStep() override;
  void ApplySettings(const SoundLevels& levels) override;
  bool PlaySound(int mode, std::string_view name, std::string_view kind, int slot) override;
  bool PlayMusic(int mode, std::string_view name) override;
  bool MusicOff(bool immediate, uint32_t fade_ms, bool skipping) override;
  bool AmbientOff(bool immediate, uint32_t fade_ms, bool skipping) override;
  void StopEffects(int slot) override;
  void StopVoice() override;
  void PlayVoice(std::string_view name) override;
  void PlaySystemVoice(std::string_view name) override;
  void SetMovieSound(CDirectShow* movie) override;
  SoundNames Remembered() const override;
  void Restore(const SoundNames& names) override;
  bool MusicPlaying() const override;
  void SetMusicLoop(bool loop) override;
  bool MusicSwitchOn() const override { return settings_.music_on; }

  SoundDevice& device() { return device_; }

 private:
  // SoundHost
  void ShowMessage(std::string_view caption, std::string_view text, platform::BoxIcon icon) override;
  bool Skipping() override;
  void SoundWaitEnded(int channel) override;

  EngineFlags& flags_;
  Messages& messages_;
  SoundSettings settings_;
  mutable SoundDevice device_;  // VoiceLevel reads the clock and the voice channel
};

}  // namespace nem::audio
