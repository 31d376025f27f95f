// The sound subsystem that plays nothing: every channel is silent and every call returns at once.
// The engine uses it until the sound work plugs in its own, and tests use it so they never open
// a sound device.
#pragma once

#include "core/sound.h"

namespace nem {

class NullSoundSystem final : public ISoundSystem {
 public:
  bool Startup() override { return true; }
  void Shutdown() override {}
  void StopAll() override {}
  void StopChannel(int) override {}
  int VoiceLevel() const override { return 0; }
  void PlayVoice(std::string_view) override {}
  void OnChannelEnded(int) override {}
  void StopForTitle() override {}
  void PlaySystemVoice(std::string_view) override {}
  bool SystemVoicePlaying() const override { return false; }
};

}  // namespace nem
