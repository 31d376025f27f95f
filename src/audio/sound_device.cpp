/*
 * Turns play, stop and fade requests into work on the channels that the mixer reads. PlaySound
 * picks the channel, stops what it held, finds a loose file or an archive member and hands it to
 * StartOnChannel, which opens the decoder, fills the buffer and starts it. Explicit stops, natural
 * ends and finished fades all go through StopChannel, so silencing, logging and the end of a wait
 * are handled in one place. Nothing sounds until Startup has succeeded, and a fade advances only
 * when FadeStep is called. A channel counts as busy while it has a name; volume, position, play
 * and stop calls on a buffer are made under AudioLock.
 */
#include "audio/sound_device.h"

#include <algorithm>
#include <cstdio>

#include "audio/volume.h"
#include "platform/sjis.h"

namespace nem::audio {

namespace {
constexpr uint32_t kStopPauseMs = 25;
constexpr uint32_t kStopWaitMs = 1000;  // a stop notice that never comes does not hang the game

// Only `text` is lowered, so `tail` must be given in lower case: "A.OGG" ends with ".ogg", but a
// tail of ".OGG" would match nothing.
bool EndsWith(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = text[text.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

// Fills in the first "%s" only; a pattern without one comes back unchanged. The value is inserted
// as plain text, so percent signs in a file name do no harm.
std::string Replace(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}
}  // namespace

SoundDevice::SoundDevice(platform::Platform& platform, Resources& resources, SoundSettings& settings,
                         SoundHost& host, Options options)
    : platform_(platform), resources_(resources), settings_(settings), host_(host), options_(options) {}

SoundDevice::~SoundDevice() {
  Shutdown();
}

// OpenSource refuses a sound that differs from these formats. The ambient loop falls under the
// last case and shares the effects' format.
BufferFormat SoundDevice::ChannelFormat(int channel) {
  if (channel == kMusicChannel) return {44100, 2};
  if (channel == kVoiceChannel) return {44100, 1};
  return {22050, 2};
}

// The slot counts for "se" alone and is clamped, so slot 20 becomes channel 18 and a negative slot
// channel 3.
int SoundDevice::ChannelForKind(std::string_view kind, int slot) {
  if (kind == "bgm") return kMusicChannel;
  if (kind == "env") return kAmbientChannel;
  if (kind == "cv") return kVoiceChannel;
  if (kind == "se") return kFirstEffectChannel + std::clamp(slot, 0, 15);
  return -1;
}

void SoundDevice::Report(std::string_view caption, std::string_view text) {
  host_.ShowMessage(caption, text, platform::BoxIcon::kNone);
}

bool SoundDevice::Startup() {
  if (available_) return true;
  for (int c = 0; c < kChannelCount; ++c) {
    // Channels outlive a failed Open and a Shutdown, so a later Startup reuses them and does not
    // add their buffers to the mixer a second time.
    if (!channels_[c]) {
      channels_[c] = std::make_unique<SoundChannel>(
          c, ChannelFormat(c), platform_,
          [this](std::string_view caption, std::string_view text) { Report(caption, text); });
      mixer_.AddBuffer(&channels_[c]->buffer());
    }
  }
  if (!platform_.audio().Open(mixer_)) {
    // The platform has said so in one line on standard error; a box the player must close on
    // every start of a machine without sound (a remote session, a test display) would only hold
    // the game up, so the game simply plays silently.
    return false;
  }
  available_ = true;
  for (int c = 0; c < kChannelCount; ++c) {
    SoundChannel& ch = *channels_[c];
    ch.attenuation = BaseAttenuation(c);
    {
      // The lock covers only the buffer calls and is released before Create and the pause below.
      platform::AudioLock device(platform_.audio());
      ch.buffer().Clear();
      ch.buffer().SetVolume(AttenuationToVolume(ch.attenuation));
    }
    if (!ch.Create()) {
      host_.ShowMessage(Sjis("警告"), Sjis("セカンダリ DirectSoundBuffer オブジェクトの生成に失敗しました。"),
                        platform::BoxIcon::kWarning);
      continue;
    }
    if (options_.channel_start_pause_ms) platform_.threads().SleepThread(options_.channel_start_pause_ms);
  }
  return true;
}

// The flag falls last because StopChannel does nothing without it. Stopping can still call the
// host, so the host must outlive this call; a second call returns at once.
void SoundDevice::Shutdown() {
  if (!available_) return;
  for (int c = 0; c < kChannelCount; ++c) {
    StopChannel(c);
    channels_[c]->Destroy();
  }
  platform_.audio().Close();
  available_ = false;
}

int SoundDevice::BaseAttenuation(int channel) const {
  if (channel == kMusicChannel) return settings_.music;
  if (channel == kVoiceChannel) return settings_.voice;
  return settings_.effect;
}

// The voice level is combined with its speaker's own, while music and ambient are lowered as long
// as the voice channel has a name. With ducking on this reads the voice channel, so the channels
// must exist already.
int SoundDevice::EffectiveAttenuation(int channel) const {
  int a = BaseAttenuation(channel);
  if (channel == kVoiceChannel) a = CombineVoiceAttenuation(a, speaker_attenuation_);
  if ((channel == kMusicChannel || channel == kAmbientChannel) && settings_.ducking &&
      !channels_[kVoiceChannel]->name().empty()) {
    a = DuckedAttenuation(a);
  }
  return a;
}

void SoundDevice::SetVolume(int attenuation, int channel) {
  if (!available_ || channel < 0 || channel >= kChannelCount) return;
  SoundChannel& ch = *channels_[channel];
  ch.attenuation = std::clamp(attenuation, 0, 100);
  platform::AudioLock device(platform_.audio());
  // While a stop is requested only the stored level changes; StopChannel puts that level on the
  // buffer once the stop is through.
  if (!ch.stop_requested()) ch.buffer().SetVolume(AttenuationToVolume(ch.attenuation));
}

void SoundDevice::ApplySettings() {
  for (int c = 0; c < kChannelCount && available_; ++c) {
    // A fading channel is left alone, since FadeStep sets its level from the current settings on
    // each step and applies the effective level at the end.
    if (!channels_[c]->fade_active) SetVolume(EffectiveAttenuation(c), c);
  }
}

bool SoundDevice::Playing(int channel) {
  if (!available_ || channel < 0 || channel >= kChannelCount) return false;
  return !channels_[channel]->name().empty();
}

void SoundDevice::SetLooping(int channel, bool loop) {
  if (!available_ ||
      (channel != kMusicChannel && channel != kAmbientChannel && channel != kFirstEffectChannel))
    return;
  channels_[channel]->SetLooping(loop);
}

const std::string& SoundDevice::ChannelName(int channel) {
  // Gives the returned reference something lasting to point at when the channel number is bad or
  // Startup has not run.
  static const std::string kNone;
  if (channel < 0 || channel >= kChannelCount || !channels_[channel]) return kNone;
  return channels_[channel]->name();
}

// Does its work even on a channel that is not playing: the reset and the end of a pending wait
// still happen. The lock is taken in short pieces and never held across the sleep or the wait for
// the channel's thread.
void SoundDevice::StopChannel(int channel) {
  if (!available_ || channel < 0 || channel >= kChannelCount) return;
  SoundChannel& ch = *channels_[channel];
  const bool had_sound = !ch.name().empty();
  bool playing;
  {
    platform::AudioLock device(platform_.audio());
    playing = ch.buffer().playing();
    if (playing) ch.buffer().SetVolume(kVolumeSilent);
  }
  if (playing) {
    // Silence first, so the stop never clicks; then wait until the thread has seen the stop.
    platform_.threads().SleepThread(kStopPauseMs);
    {
      platform::AudioLock device(platform_.audio());
      ch.buffer().Stop();
    }
    if (ch.usable()) ch.WaitStopped(kStopWaitMs);
    platform::AudioLock device(platform_.audio());
    ch.buffer().SetVolume(AttenuationToVolume(ch.attenuation));
  }
  // Recorded before Reset, because the entry reads the name from the channel.
  if (had_sound) {
    platform_.log().Record("sound",
                           {platform::LogField::Num("ch", channel), platform::LogField::Text("op", "stop"),
                            platform::LogField::Text("name", ch.name())});
  }
  ch.Reset();
  // The `had_sound` test matters when a voice starts: PlaySound stops the old voice, loads the new
  // lip-sync data and speaker level, and StartOnChannel then stops the channel again. That second
  // stop finds no name and must not wipe the new data.
  if (channel == kVoiceChannel && had_sound) {
    // The voice's lip-sync data and speaker go with it.
    lip_sync_.Clear();
    lip_sync_loaded_ = false;
    speaker_attenuation_ = 0;
    // Has to follow Reset, since EffectiveAttenuation keeps music and ambient lowered while the
    // voice channel has a name.
    if (settings_.ducking) ApplySettings();
  }
  if (ch.waited) {
    // Cleared before the host is called, so a stop made from inside the callback does not report
    // the same wait twice.
    ch.waited = false;
    host_.SoundWaitEnded(channel);
  }
}

void SoundDevice::StopAll() {
  for (int c = 0; c < kChannelCount; ++c) StopChannel(c);
}

void SoundDevice::StopForTitle() {
  // Effect channels 4 to 18 are not touched here; StopAll covers those as well.
  for (int c : {kMusicChannel, kAmbientChannel, kVoiceChannel, kFirstEffectChannel}) StopChannel(c);
  remembered_ = {};
}

void SoundDevice::SetMovie(CDirectShow* movie) {
  platform::AudioLock device(platform_.audio());
  mixer_.SetMovie(movie);
}

// A sound that ran out takes the same path as a stopped one, which is what releases a script
// waiting for an effect.
void SoundDevice::OnChannelEnded(int channel) {
  StopChannel(channel);
}

bool SoundDevice::OpenSource(SoundChannel& channel, std::string_view path, const ArchiveId* archive) {
  SoundDecoder& decoder = channel.decoder();
  const bool ogg = EndsWith(path, ".ogg");
  if (archive) {
    CArc& arc = resources_.archive(*archive);
    // The voice archive is kept closed between uses; the decoder opens its own handle anyway.
    const bool reopened = !arc.IsOpen() && arc.Reopen();
    const int index = arc.Find(path);
    const bool in_file = index >= 0 && arc.MemberInFile(index);
    // The sum is formed in 64 bits, so a member far into a large archive keeps its true offset.
    // Everything the decoder needs is copied out before the archive is closed again below.
    const uint64_t offset = in_file ? uint64_t{arc.data_start()} + arc.EntryOffset(index) : 0;
    const uint64_t size = in_file ? arc.EntrySize(index) : 0;
    const std::string arc_path = arc.path();
    if (reopened) arc.Close();
    if (!in_file || !ogg) return false;  // a WAVE member cannot be played: WAVE is read from files
    if (!decoder.OpenOggMember(arc_path, offset, size)) return false;
  } else if (ogg) {
    if (!decoder.OpenOggFile(path)) return false;
  } else if (EndsWith(path, ".wav")) {
    if (!decoder.OpenWave(path)) return false;
  } else {
    Report(Sjis("デバッグ"), Replace(Sjis("指定サウンドファイル：%s は不正なファイルです。"), path));
    return false;
  }
  // The buffer takes the samples as they are: a sound of another rate or channel count would
  // play at the wrong speed or as noise.
  const BufferFormat want = channel.buffer().format();
  if (decoder.rate() != want.rate || decoder.channels() != want.channels) {
    char format[96];
    std::snprintf(format, sizeof format, " (%d Hz %d ch; %d Hz %d ch)", decoder.rate(), decoder.channels(),
                  want.rate, want.channels);
    Report(Sjis("エラー"),
           Replace(Sjis("サウンドファイル %s の形式がチャンネルと合いません。"), path) + format);
    decoder.Close();
    return false;
  }
  return true;
}

// The old sound is stopped before the new one is checked and opened, so a failure from there on
// leaves the channel silent.
bool SoundDevice::StartOnChannel(std::string_view path, int channel, bool loop, const ArchiveId* archive) {
  if (!available_ || channel < 0 || channel >= kChannelCount) return false;
  SoundChannel& ch = *channels_[channel];
  if (!ch.usable()) return false;
  // The channel knows its sound by the file name (base name and extension).
  const size_t cut = path.find_last_of("\\/");
  const std::string file_name(cut == std::string_view::npos ? path : path.substr(cut + 1));
  if (!ch.name().empty() && ch.name() == file_name) return true;  // the same file keeps playing
  StopChannel(channel);
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("\\/");
  // A dot that lies before the last separator belongs to a folder: "a.b\c" has no extension,
  // "a.b\c.ogg" has one.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    Report(Sjis("デバッグ"), Replace(Sjis("サウンドファイル名 %s に拡張子がありません。"), path));
    return false;
  }
  if (!OpenSource(ch, path, archive)) return false;
  // Only music, the ambient loop and the first effect slot loop; the others play once.
  loop = loop && (channel == kMusicChannel || channel == kAmbientChannel || channel == kFirstEffectChannel);
  // Music alone loops to its own loop point; the ambient loop and the first effect slot from the start.
  ch.Prepare(file_name, loop, channel == kMusicChannel);
  {
    platform::AudioLock device(platform_.audio());
    ch.buffer().Clear();
    ch.buffer().SetPosition(0);
  }
  // Both parts are filled before Play, so playback begins with the sound and not with the cleared
  // buffer. Prepare comes first because it sets the name and loop choice for this sound.
  ch.Refill(0);
  ch.Refill(1);
  // Worked out afresh, as the level left on the channel may belong to an earlier sound, another
  // speaker or other settings.
  ch.attenuation = EffectiveAttenuation(channel);
  {
    platform::AudioLock device(platform_.audio());
    ch.buffer().SetVolume(AttenuationToVolume(ch.attenuation));
    ch.buffer().SetPosition(0);
    ch.buffer().Play();
  }
  platform_.log().Record("sound",
                         {platform::LogField::Num("ch", channel), platform::LogField::Text("op", "play"),
                          platform::LogField::Text("name", file_name)});
  return true;
}

// The longest matching prefix wins: with "a" and "ab" in the list, "ab01" belongs to "ab". Of two
// equal prefixes the first counts, and empty ones are passed over. The pointer leads into the
// settings' list and holds only until that list changes.
SpeakerVoice* SoundDevice::SpeakerOf(std::string_view voice_name) {
  SpeakerVoice* best = nullptr;
  for (SpeakerVoice& s : settings_.speakers) {
    if (!s.prefix.empty() && voice_name.substr(0, s.prefix.size()) == s.prefix &&
        (!best || s.prefix.size() > best->prefix.size()))
      best = &s;
  }
  return best;
}

bool SoundDevice::FindSound(std::string_view kind, const std::string& name, std::string& found,
                            bool& in_archive, ArchiveId& archive) {
  // Ambient sounds have no folder or archive of their own and share those of the effects.
  const std::string folder = resources_.game_dir() + "\\" + std::string(kind == "env" ? "se" : kind);
  for (const char* ext : {".ogg", ".wav"}) {
    auto path = resources_.SafeJoin(folder, name + ext);
    if (path && platform_.files().Exists(*path) && !platform_.files().IsDirectory(*path)) {
      found = *path;
      in_archive = false;
      return true;
    }
  }
  // A loose file beats an archive member, so this is reached only when neither extension exists in
  // the folder. Within each place ".ogg" is tried before ".wav".
  archive = kind == "bgm" ? kArcBgm : kind == "cv" ? kArcCv : kArcSe;
  CArc& arc = resources_.archive(archive);
  const bool reopened = !arc.IsOpen() && arc.Reopen();
  bool hit = false;
  for (const char* ext : {".ogg", ".wav"}) {
    if (!hit && arc.Find(name + ext) >= 0) {
      found = name + ext;
      hit = in_archive = true;
    }
  }
  if (reopened) arc.Close();
  return hit;
}

void SoundDevice::LoadLipSync(const std::string& name) {
  // Old data goes first, so each early return below leaves the voice without lip-sync rather than
  // with the previous voice's ranges.
  lip_sync_.Clear();
  lip_sync_loaded_ = false;
  if (host_.BacklogOpen()) return;
  const std::string file = name + ".cog";
  std::optional<std::vector<uint8_t>> bytes;
  if (auto path = resources_.SafeJoin(resources_.game_dir() + "\\cv", file); path)
    bytes = resources_.ReadLoose(*path);
  if (!bytes) bytes = resources_.ReadMember(kArcCv, file);
  if (!bytes || !lip_sync_.Parse(*bytes)) return;
  lip_sync_loaded_ = true;
  // Time runs from here, just before the voice itself is started. Should that start fail,
  // VoiceLevel still gives 0 because it also asks whether the voice channel is playing.
  voice_start_ = platform_.clock().TimeGetTime();
  host_.VoiceStarted(name);
}

int SoundDevice::VoiceLevel() {
  if (!lip_sync_loaded_ || !Playing(kVoiceChannel)) return 0;
  // Unsigned subtraction survives a wrap of the millisecond clock: a start of 0xFFFFFF00 and a
  // time of 0x100 give 512 ms.
  const uint32_t elapsed = platform_.clock().TimeGetTime() - voice_start_;
  return lip_sync_.MouthRests(elapsed) ? 0 : 1;
}

// The channel is stopped before the switches, the name and the file are checked, so a request that
// fails later still ends the previous sound. A false result therefore does not mean that nothing
// changed.
bool SoundDevice::PlaySound(int mode, std::string_view name_in, std::string_view kind, int slot) {
  int channel = ChannelForKind(kind, slot);
  if (channel < 0) {
    Report(Sjis("デバッグ"), Sjis("サウンドのディレクトリ指定が間違っています。"));
    return false;
  }
  if (!available_) return false;
  std::string name(name_in);
  // Over-long names are cut: first to 31 bytes, then to the 27 a file name is formed from.
  auto too_long = [&](size_t cut) {
    platform_.display().BringToFront();
    host_.ShowMessage("NEM", Replace(Sjis("ファイル名の指定が長すぎます\n「 %s 」"), name),
                      platform::BoxIcon::kWarning);
    name.resize(cut);
  };
  // A 40-byte name meets both tests and shows two messages, cut to 31 and then to 27; a 30-byte
  // name shows one.
  if (name.size() >= 32) too_long(31);
  if (name.size() > 27) too_long(27);

  bool loop = mode == 0;
  bool play = true;
  if (channel == kMusicChannel) {
    StopChannel(kMusicChannel);
    // Remembered before the switch is looked at, so music that is switched off is still known to a
    // saved game and to MusicOff.
    remembered_.music = name;
    remembered_.music_mode = loop ? 2 : 1;
    play = settings_.music_on;
  } else if (channel == kAmbientChannel) {
    StopChannel(kAmbientChannel);
    remembered_.ambient = name;
    remembered_.ambient_mode = loop ? 2 : 1;
    play = settings_.effects_on;
  } else if (channel == kVoiceChannel) {
    StopChannel(kVoiceChannel);
    loop = false;  // a voice plays once, and the script goes on
    play = settings_.voice_on;
  } else {
    // A waited effect ignores its slot: slot 5 with mode 1 plays on channel 3, not 8. SoundSystem
    // ends an effect wait for that channel only.
    if (mode == 1) channel = kFirstEffectChannel;  // the effect the script waits for
    StopChannel(channel);
    play = settings_.effects_on;
    if (channel != kFirstEffectChannel) loop = false;  // only the first slot loops
  }
  if (!play) return false;

  if (auto checked = Resources::CheckName(name); !checked) {
    Report(Sjis("デバッグ"), checked.error());
    return false;
  }
  if (channel == kVoiceChannel) {
    // Set after the stop above, which zeroes it, and before StartOnChannel, which reads it for the
    // starting volume.
    speaker_attenuation_ = 0;
    if (SpeakerVoice* speaker = SpeakerOf(name)) {
      if (!speaker->on) return false;
      speaker_attenuation_ = speaker->attenuation;
    }
    LoadLipSync(name);
  }
  std::string found;
  bool in_archive = false;
  ArchiveId archive = kArcSe;
  if (!FindSound(kind, name, found, in_archive, archive)) {
    host_.ShowMessage(Sjis("警告"), Replace(Sjis("「 %s 」　サウンドファイルオープンに失敗しました。"), name),
                      platform::BoxIcon::kWarning);
    return false;
  }
  // Tested after the search, so a missing effect file is reported even while skipping.
  if (channel >= kFirstEffectChannel && host_.Skipping()) return false;
  if (!StartOnChannel(found, channel, loop, in_archive ? &archive : nullptr)) return false;
  if (channel >= kFirstEffectChannel) {
    remembered_.last = name;
    remembered_.last_mode = mode == 0 ? 1 : mode == 2 ? 2 : 3;
    // Set only once the sound has started; any earlier, the stop inside StartOnChannel would
    // report the wait as over.
    channels_[channel]->waited = mode == 1;
  } else if (channel == kVoiceChannel) {
    remembered_.last = name;
    remembered_.last_mode = 1;
    // The voice channel has its name by now, which is what makes music and ambient drop.
    if (settings_.ducking) ApplySettings();
  }
  return true;
}

bool SoundDevice::PlayMusic(int mode, std::string_view name) {
  const std::string& playing = ChannelName(kMusicChannel);
  if (playing.size() >= 4 && std::string_view(playing).substr(0, playing.size() - 4) == name) return false;
  return PlaySound(mode, name, "bgm", 0);
}

bool SoundDevice::FadeOrStop(int channel, bool immediate, uint32_t fade_ms, bool skipping) {
  std::string& remembered = channel == kMusicChannel ? remembered_.music : remembered_.ambient;
  if (remembered.empty()) return false;
  const bool switch_on = channel == kMusicChannel ? settings_.music_on : settings_.effects_on;
  // Without a device or with fades off FadeStep returns at once, so a fade begun then would never
  // finish and the script would wait for good. On the fading path the name stays remembered until
  // FadeStep reaches the end.
  if (available_ && switch_on && settings_.sound_fade && !immediate && !skipping) {
    Fade(channel, fade_ms == 0 ? 1200 : fade_ms);
    return true;
  }
  remembered.clear();
  StopChannel(channel);
  return false;
}

bool SoundDevice::MusicOff(bool immediate, uint32_t fade_ms, bool skipping) {
  return FadeOrStop(kMusicChannel, immediate, fade_ms, skipping);
}

bool SoundDevice::AmbientOff(bool immediate, uint32_t fade_ms, bool skipping) {
  return FadeOrStop(kAmbientChannel, immediate, fade_ms, skipping);
}

void SoundDevice::StopEffects(int slot) {
  if (slot == -1) {
    for (int c = kFirstEffectChannel; c < kChannelCount; ++c) StopChannel(c);
  } else if (slot >= 0 && slot <= 15) {
    StopChannel(kFirstEffectChannel + slot);
  }
}

void SoundDevice::StopVoice() {
  // Before a first Startup the channel pointers are empty, so this test must come before the one
  // below is used.
  if (!available_) return;
  // Marked first, so the channel's thread reports no end for a voice stopped on purpose.
  channels_[kVoiceChannel]->MarkStopRequested();
  StopChannel(kVoiceChannel);
}

void SoundDevice::Fade(int channel, uint32_t duration_ms) {
  if (!available_ || channel < 0 || channel >= kChannelCount) return;
  SoundChannel& ch = *channels_[channel];
  ch.fade_active = true;
  ch.fade_start = platform_.clock().TimeGetTime();
  ch.fade_duration = duration_ms;
  // The distance from the set level to silence: a setting of 40 leaves 60 to go.
  ch.fade_change = 100 - BaseAttenuation(channel);
}

void SoundDevice::FadeStep() {
  if (!available_ || !settings_.sound_fade) return;
  const uint32_t now = platform_.clock().TimeGetTime();
  for (int c = 0; c < kChannelCount; ++c) {
    SoundChannel& ch = *channels_[c];
    if (!ch.fade_active) continue;
    const uint32_t elapsed = now - ch.fade_start;
    if (elapsed < ch.fade_duration) {
      // With a base of 40, a change of 60 and 1200 ms, 300 ms in gives 40 + 300 * 60 / 1200 = 55.
      // The product is formed in 64 bits, and a duration of 0 never gets here, so there is no
      // division by zero.
      const int64_t a = BaseAttenuation(c) + int64_t{elapsed} * ch.fade_change / ch.fade_duration;
      // The base is read anew on each step while the change stays fixed, so a setting altered
      // during the fade can push the sum past 100.
      SetVolume(static_cast<int>(std::min<int64_t>(a, 100)), c);
      continue;
    }
    if (c == kMusicChannel) remembered_.music.clear();
    if (c == kAmbientChannel) remembered_.ambient.clear();
    if (c >= kVoiceChannel) remembered_.last.clear();
    // Cleared before the stop, so that ApplySettings, if the stop calls it, no longer passes over
    // this channel.
    ch.fade_active = false;
    StopChannel(c);
    // Brings the level back from near silence, ready for the next sound.
    SetVolume(EffectiveAttenuation(c), c);
    // Fade does not mark the channel as waited, so StopChannel alone would not tell the host that
    // a fade is over.
    host_.SoundWaitEnded(c);
  }
}

}  // namespace nem::audio
