#include "audio/sound_system.h"

#include "platform/sjis.h"

namespace nem::audio {

namespace {

SoundSettings ToDeviceSettings(const SoundLevels& levels) {
  SoundSettings s;
  s.music = levels.music;
  s.voice = levels.voice;
  s.effect = levels.effect;
  s.music_on = levels.music_on;
  s.voice_on = levels.voice_on;
  s.effects_on = levels.effects_on;
  s.ducking = levels.ducking;
  s.sound_fade = levels.sound_fade;
  for (const SoundLevels::Speaker& speaker : levels.speakers) {
    s.speakers.push_back({speaker.prefix, speaker.attenuation, speaker.on});
  }
  return s;
}

}  // namespace

SoundSystem::SoundSystem(platform::Platform& platform, EngineFlags& flags, Messages& messages,
                         Resources& resources, SoundDevice::Options options)
    : flags_(flags),
      messages_(messages),
      settings_(ToDeviceSettings(SoundLevels{})),
      device_(platform, resources, settings_, *this, options) {}

SoundSystem::~SoundSystem() {
  device_.Shutdown();
}

bool SoundSystem::Startup() {
  return device_.Startup();
}
void SoundSystem::Shutdown() {
  device_.Shutdown();
}
void SoundSystem::StopAll() {
  device_.StopAll();
}
void SoundSystem::StopChannel(int channel) {
  if (channel >= 0 && channel < kChannelCount) device_.StopChannel(channel);
}
int SoundSystem::VoiceLevel() const {
  return device_.VoiceLevel();
}
void SoundSystem::OnChannelEnded(int channel) {
  if (channel >= 0 && channel < kChannelCount) device_.OnChannelEnded(channel);
}
void SoundSystem::StopForTitle() {
  device_.StopForTitle();
}
void SoundSystem::FadeStep() {
  device_.FadeStep();
}

void SoundSystem::ApplySettings(const SoundLevels& levels) {
  settings_ = ToDeviceSettings(levels);
  device_.ApplySettings();
}

bool SoundSystem::PlaySound(int mode, std::string_view name, std::string_view kind, int slot) {
  return device_.PlaySound(mode, name, kind, slot);
}
bool SoundSystem::PlayMusic(int mode, std::string_view name) {
  return device_.PlayMusic(mode, name);
}
bool SoundSystem::MusicOff(bool immediate, uint32_t fade_ms, bool skipping) {
  return device_.MusicOff(immediate, fade_ms, skipping);
}
bool SoundSystem::AmbientOff(bool immediate, uint32_t fade_ms, bool skipping) {
  return device_.AmbientOff(immediate, fade_ms, skipping);
}
void SoundSystem::StopEffects(int slot) {
  device_.StopEffects(slot);
}
void SoundSystem::StopVoice() {
  device_.StopVoice();
}

void SoundSystem::PlayVoice(std::string_view name) {
  // A voice plays once and the script goes on (the device never loops the voice channel).
  device_.PlaySound(1, name, "cv", 0);
}

void SoundSystem::PlaySystemVoice(std::string_view name) {
  // Played once without a wait. The system voices are voice recordings (44,100 Hz mono), so they
  // take the voice channel: the effect channels run at 22,050 Hz stereo and convert nothing.
  device_.PlaySound(2, name, "cv", 0);
}

void SoundSystem::SetMovieSound(CDirectShow* movie) {
  device_.SetMovie(movie);
}

SoundNames SoundSystem::Remembered() const {
  const RememberedSounds& r = device_.remembered();
  return {r.music, r.ambient, r.last, r.music_mode, r.ambient_mode, r.last_mode};
}

void SoundSystem::Restore(const SoundNames& names) {
  // Music and ambient come back as they were saved; the last effect or voice is not replayed.
  device_.StopForTitle();
  if (!names.music.empty()) device_.PlaySound(names.music_mode == 1 ? 2 : 0, names.music, "bgm", 0);
  if (!names.ambient.empty()) device_.PlaySound(names.ambient_mode == 1 ? 2 : 0, names.ambient, "env", 0);
}

bool SoundSystem::MusicPlaying() const {
  return device_.Playing(kMusicChannel);
}

void SoundSystem::SetMusicLoop(bool loop) {
  device_.SetLooping(kMusicChannel, loop);
}

void SoundSystem::ShowMessage(std::string_view caption, std::string_view text, platform::BoxIcon icon) {
  Caption c = Caption::kNem;
  if (caption == Sjis("デバッグ")) c = Caption::kDebug;
  if (caption == Sjis("警告")) c = Caption::kWarning;
  messages_.Show(c, text, platform::BoxButtons::kOk, icon);
}

bool SoundSystem::Skipping() {
  return IsSkipping(flags_.text_mode);
}

void SoundSystem::SoundWaitEnded(int channel) {
  // The fade of music or ambient sound, or the effect the script waited for, is over: the script
  // goes on (a skip in progress stays marked; the voice channel's own wait is not this one's).
  const uint32_t skip = flags_.wait_state & kWaitSkipping;
  const uint32_t wait = flags_.wait_state & ~kWaitSkipping;
  const bool fade = channel == kMusicChannel || channel == kAmbientChannel;
  if ((fade && wait == kWaitSoundFade) || (channel == kFirstEffectChannel && wait == kWaitVoice)) {
    flags_.wait_state = skip;
  }
}

}  // namespace nem::audio
