// The 19 channels on the headless platform: when a sound reports its end, looping without a gap,
// volumes, which channel a kind and slot play on, and the messages of PlaySound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/sound_device.h"
#include "audio/volume.h"
#include "audio_fixture.h"
#include "platform/sjis.h"
#include "support/headless_test.h"

namespace nem::audio {
namespace {

// The expected volumes are minus half the square of the attenuation, cut to a whole number: 50
// gives -1250, 99 gives 9801 / 2 = 4900, and 1 gives 0. Attenuations below 0 count as 0, and from
// 100 on the volume drops straight to -10000, whose gain is exactly 0.
TEST(Volume, AttenuationsAndTheirCombinations) {
  const std::pair<int, int> volumes[] = {{0, 0},      {1, 0},        {10, -50},     {50, -1250},
                                         {99, -4900}, {100, -10000}, {150, -10000}, {-5, 0}};
  for (auto [a, v] : volumes) EXPECT_EQ(AttenuationToVolume(a), v) << a;
  EXPECT_EQ(VolumeGain(0), kUnityGain);
  EXPECT_EQ(VolumeGain(-10000), 0);
  EXPECT_EQ(VolumeGain(-2000), 3277);  // -20 dB: a tenth
  EXPECT_EQ(VolumeGain(-602), 16385);  // about half
  // Combining multiplies what is left of the two: 20 and 50 leave 80 % of 50 %, which is 40 %, so
  // the result is 60.
  EXPECT_EQ(CombineVoiceAttenuation(20, 50), 60);
  EXPECT_EQ(CombineVoiceAttenuation(0, 0), 0);
  EXPECT_EQ(CombineVoiceAttenuation(100, 30), 100);
  // Ducking halves what is left: 30 leaves 70, half of that is 35, and 100 - 35 = 65.
  EXPECT_EQ(DuckedAttenuation(0), 50);
  EXPECT_EQ(DuckedAttenuation(30), 65);
}

// An effect's channel is 3 plus its slot, with the slot held to 0..15: 20 gives 3 + 15 = 18, the
// last channel, and -4 gives 3. The slot plays no part for bgm and cv, which still give 0 and 2
// with slots 5 and 3. An unknown kind gives -1.
TEST(Channels, KindAndSlot) {
  const std::tuple<const char*, int, int> cases[] = {{"bgm", 5, 0}, {"env", 0, 1},   {"cv", 3, 2},
                                                     {"se", 0, 3},  {"se", 15, 18},  {"se", 20, 18},
                                                     {"se", -4, 3}, {"voice", 0, -1}};
  for (auto [kind, slot, channel] : cases)
    EXPECT_EQ(SoundDevice::ChannelForKind(kind, slot), channel) << kind << slot;
}

// Records what the device tells its host, in the order of the calls, so a test can compare whole
// lists. Captions and texts arrive in Shift-JIS and are stored as UTF-8 to match the literals in
// the tests.
struct Host : SoundHost {
  void ShowMessage(std::string_view caption, std::string_view text, platform::BoxIcon) override {
    messages.push_back(SjisToUtf8(caption) + ": " + SjisToUtf8(text));
  }
  bool Skipping() override { return skipping; }
  bool BacklogOpen() override { return backlog; }
  bool backlog = false;
  void SoundWaitEnded(int channel) override { waits_ended.push_back(channel); }
  void VoiceStarted(std::string_view name, std::string_view character) override {
    voices.emplace_back(name);
    characters.emplace_back(character);
  }
  std::vector<std::string> characters;
  std::vector<std::string> voices;
  std::vector<std::string> messages;
  std::vector<int> waits_ended;
  bool skipping = false;
};

// The members are built in the order of their declaration, and that order matters: Options() reads
// game_ while platform_ is being built, resources_ takes the files of platform_, and device_ comes
// last because it is given the four before it. Destruction runs the other way, so the device goes
// first.
class Device : public ::testing::Test {
 protected:
  Device() : platform_(Options()), resources_(platform_.files(), [](std::string_view) {}) {
    // The program path lies in the temporary directory, so what Put() writes to se/, bgm/ and cv/
    // is found by the device.
    resources_.InitPaths(game_.path() + "/nem");
  }
  platform::headless::HeadlessOptions Options() {
    platform::headless::HeadlessOptions o;
    o.program_path = game_.path() + "/nem";
    o.keep_audio = true;
    return o;
  }
  void Put(const std::string& relative, const std::string& bytes) {
    test::WriteFile(game_ / relative, bytes);
  }
  // Runs the clock in 10 ms steps up to `until`, handling the end notices as the main window does;
  // returns the times of the notices.
  std::vector<std::pair<uint64_t, int>> RunUntil(uint64_t until) {
    std::vector<std::pair<uint64_t, int>> ends;
    // With the clock already at or past `until` the loop is not entered, and notices still in the
    // queue stay there.
    while (platform_.now() < until) {
      platform_.clock().Sleep(10);
      platform::Message m;
      while (platform_.PeekMessage(m)) {
        if (m.type == platform::MsgType::kUser && m.code == kSoundEndedMessage) {
          ends.emplace_back(platform_.now(), m.value);
          device_.OnChannelEnded(m.value);
        }
      }
    }
    return ends;
  }

  test::TempDir game_;
  platform::headless::HeadlessPlatform platform_;
  Resources resources_;
  SoundSettings settings_;
  Host host_;
  SoundDevice device_{platform_, resources_, settings_, host_, SoundDevice::Options{0}};
};

TEST_F(Device, AnEffectReportsItsEndAfterTheHalfHoldingItsEndHasPlayed) {
  // 0.5 s and 1.5 s effects in the two-second buffer of halves of one second.
  const std::pair<size_t, uint64_t> cases[] = {{11025, 1000}, {33075, 2000}};
  ASSERT_TRUE(device_.Startup());
  for (auto [frames, end_after] : cases) {
    SCOPED_TRACE(frames);
    Put("se/pon.wav", test::WaveBytes(22050, 2, test::Ramp(frames, 2)));
    const uint64_t start = platform_.now();
    ASSERT_TRUE(device_.PlaySound(2, "pon", "se", 4));
    EXPECT_TRUE(device_.Playing(7));
    // 3000 ms reach past the later of the two notices, so a second notice for the same effect
    // would be caught as well.
    const auto ends = RunUntil(start + 3000);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first - start, end_after);
    EXPECT_EQ(ends[0].second, 7);
    EXPECT_FALSE(device_.Playing(7));
  }
  EXPECT_TRUE(host_.messages.empty());
  const auto sounds = test::LogRecords(platform_, "sound");
  // Two plays leave six records, three apiece. The first play begins with the clock at 0, so its
  // end carries the time 1000.
  ASSERT_EQ(sounds.size(), 6u);
  EXPECT_EQ(sounds[1]["op"], "end");
  EXPECT_EQ(sounds[1]["t"], 1000);
  EXPECT_EQ(sounds[2]["op"], "stop");
}

TEST_F(Device, LoopingMusicWhoseLengthIsNoMultipleOfTheHalfHasNoGap) {
  // 1.3 s of 44,100 Hz stereo at full volume: the mix carries the samples unchanged.
  const size_t frames = 57330;
  const std::vector<int16_t> music = test::Ramp(frames, 2);
  Put("bgm/theme.wav", test::WaveBytes(44100, 2, music));
  ASSERT_TRUE(device_.Startup());
  ASSERT_TRUE(device_.PlaySound(0, "theme", "bgm", 0));
  EXPECT_TRUE(RunUntil(5000).empty());
  const std::vector<int16_t> out = platform_.audio_samples();
  // 5000 ms are 220500 frames of two samples. The music begins again three times in that span, and
  // i % frames follows it through the source, so one frame lost or repeated at a seam would put
  // those after it out of step.
  ASSERT_GE(out.size(), 5000u * 441 / 10 * 2);
  size_t mismatches = 0;
  for (size_t i = 0; i < 5000u * 441 / 10; ++i) {
    if (out[2 * i] != music[2 * (i % frames)] || out[2 * i + 1] != music[2 * (i % frames) + 1]) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(device_.remembered().music, "theme");
  // The remembered mode differs from the argument: music started with 0 is remembered with 2, and
  // music started with 2 is remembered with 1.
  EXPECT_EQ(device_.remembered().music_mode, 2);
}

TEST_F(Device, EffectsAtHalfRateAreResampledAtTheirVolume) {
  // A 22,050 Hz tone on two slots at attenuation 50 each: the sum is the resampled tone at
  // 2 × 10^(-1250 / 2000) of its amplitude, with no dropped or doubled samples (its energy holds).
  if (!test::HaveTools()) GTEST_SKIP() << "sox is needed";
  // Creates the se directory, which sox needs to find before it can write its file.
  Put("se/.keep", "");
  ASSERT_TRUE(
      test::Run("sox -n -r 22050 -b 16 -c 2 '" + (game_ / "se/tone.wav") + "' synth 1.5 sine 1000 vol 0.4"));
  settings_.effect = 50;
  ASSERT_TRUE(device_.Startup());
  ASSERT_TRUE(device_.PlaySound(2, "tone", "se", 1));
  ASSERT_TRUE(device_.PlaySound(2, "tone", "se", 2));
  RunUntil(1000);
  const std::vector<int16_t> out = platform_.audio_samples();
  double energy = 0;
  int crossings = 0;
  for (size_t i = 4410; i < 44100; ++i) {  // 0.1 s to 1 s
    energy += double(out[2 * i]) * out[2 * i];
    if ((out[2 * i - 2] < 0) != (out[2 * i] < 0)) ++crossings;
  }
  const double rms = std::sqrt(energy / (44100 - 4410));
  // Attenuation 50 is a factor of 0.2371, so the sum is 2 * 0.4 * 32767 * 0.7071 * 0.2371, about
  // 4396. The two tones add in amplitude because they start at the same moment.
  const double want = 2 * 0.4 * 32767 / std::sqrt(2.0) * std::pow(10.0, -1250 / 2000.0);
  EXPECT_NEAR(rms, want, want * 0.01);
  EXPECT_NEAR(crossings, 1800, 2);  // 1000 Hz: two crossings a period
}

TEST_F(Device, PlaySoundMessagesAndNames) {
  Put("se/ok.wav", test::WaveBytes(22050, 2, test::Ramp(2000, 2)));
  Put("se/wrongrate.wav", test::WaveBytes(44100, 2, test::Ramp(2000, 2)));
  Put("se/strange.mp3", "x");
  ASSERT_TRUE(device_.Startup());
  struct Case {
    std::string name, kind;
    int slot;
    bool plays;
    std::vector<std::string> messages;
  };
  // Forty characters. The case that uses it expects three messages in a row, which show the whole
  // name, its first 31 characters and its first 27.
  const std::string long_name = "ok" + std::string(38, 'a');
  const Case cases[] = {
      {"ok", "se", 20, true, {}},
      {"ok", "sx", 0, false, {"デバッグ: サウンドのディレクトリ指定が間違っています。"}},
      {"missing", "se", 0, false, {"警告: 「 missing 」　サウンドファイルオープンに失敗しました。"}},
      {"../../etc/passwd", "se", 0, false, {}},  // refused before any path is formed
      {"wrongrate", "se", 0, false, {}},
      {long_name,
       "se",
       1,
       false,
       {"NEM: ファイル名の指定が長すぎます\n「 " + long_name + " 」",
        "NEM: ファイル名の指定が長すぎます\n「 " + long_name.substr(0, 31) + " 」",
        "警告: 「 " + long_name.substr(0, 27) + " 」　サウンドファイルオープンに失敗しました。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.messages.clear();
    EXPECT_EQ(device_.PlaySound(2, c.name, c.kind, c.slot), c.plays);
    // The empty list these two cases have in the table does not mean silence: one message is
    // expected, and its text is left open.
    if (c.name.starts_with("../") || c.name == "wrongrate") {
      EXPECT_EQ(host_.messages.size(), 1u);  // a clear message of its own
    } else {
      EXPECT_EQ(host_.messages, c.messages);
    }
  }
  // The first case asked for slot 20, held to 15, so it sounds on channel 18. The test has not run
  // the clock since, so it still plays although the file lasts less than 0.1 s.
  EXPECT_TRUE(device_.Playing(18));
  EXPECT_TRUE(device_.StartOnChannel(game_ / "se/strange.mp3", 5, false) == false);
  EXPECT_EQ(host_.messages.back(),
            "デバッグ: 指定サウンドファイル：" + (game_ / "se/strange.mp3") + " は不正なファイルです。");
  // Skipping starts no effect; the waited-for effect plays on the first slot and ends the wait.
  host_.skipping = true;
  EXPECT_FALSE(device_.PlaySound(2, "ok", "se", 3));
  host_.skipping = false;
  // Mode 1 passes over the slot: 9 would mean channel 12, but the effect goes to 3.
  ASSERT_TRUE(device_.PlaySound(1, "ok", "se", 9));
  EXPECT_TRUE(device_.Playing(3));
  EXPECT_EQ(device_.remembered().last_mode, 3);
  // An effect of 2000 frames ends in the first half of the buffer, so its notice comes after 1000
  // ms. The effect on channel 18 ends in this time too, yet the host hears of 3 alone, the one
  // waited for.
  RunUntil(platform_.now() + 1500);
  EXPECT_EQ(host_.waits_ended, std::vector<int>{3});
}

TEST_F(Device, FadeLowersTheVolumeAndStopsAtItsEnd) {
  // Three seconds at a constant 10000, so that a change in the output can come from the volume
  // alone.
  Put("bgm/theme.wav", test::WaveBytes(44100, 2, std::vector<int16_t>(44100 * 2 * 3, 10000)));
  settings_.music = 20;
  ASSERT_TRUE(device_.Startup());
  ASSERT_TRUE(device_.PlaySound(0, "theme", "bgm", 0));
  device_.Fade(0, 1200);
  std::vector<int16_t> levels;
  while (platform_.now() < 1400) {
    platform_.clock().Sleep(100);
    device_.FadeStep();
    // The last sample was mixed during the sleep, before this FadeStep(), so a level shows the
    // volume set one step earlier.
    levels.push_back(platform_.audio_samples().back());
  }
  EXPECT_FALSE(device_.Playing(0));
  EXPECT_TRUE(device_.remembered().music.empty());
  EXPECT_EQ(host_.waits_ended, std::vector<int>{0});
  // The last three levels are left out: they belong to the step that ends the fade and the two
  // turns after it, when the channel has stopped and the output no longer falls.
  for (size_t i = 1; i + 3 < levels.size(); ++i) EXPECT_LT(levels[i], levels[i - 1]) << i;
  EXPECT_EQ(levels.back(), 0);
}

}  // namespace
}  // namespace nem::audio

namespace nem::audio {
namespace {

TEST_F(Device, MusicCommandsKeepRestartFadeAndStop) {
  Put("bgm/theme.wav", test::WaveBytes(44100, 2, test::Ramp(44100 * 3, 2)));
  ASSERT_TRUE(device_.Startup());
  ASSERT_TRUE(device_.PlayMusic(0, "theme"));
  RunUntil(500);
  EXPECT_FALSE(device_.PlayMusic(0, "theme"));              // the name without extension: it goes on
  EXPECT_TRUE(device_.PlayMusic(0, "theme.wav") == false);  // with it: a restart, of a name not found
  // A restart that finds no file still stops the music that was playing.
  EXPECT_FALSE(device_.Playing(0));
  ASSERT_TRUE(device_.PlayMusic(0, "theme"));
  const uint64_t start = platform_.now();
  ASSERT_TRUE(device_.MusicOff(false, 0, false));  // a fade of 1200 ms the script waits for
  // The limit of 3000 ms turns a fade that does not end into a failed check instead of an endless
  // loop.
  while (host_.waits_ended.empty() && platform_.now() < start + 3000) {
    platform_.clock().Sleep(10);
    device_.FadeStep();
  }
  EXPECT_EQ(host_.waits_ended, std::vector<int>{0});
  EXPECT_EQ(platform_.now() - start, 1200u + 25);  // the step at 1200 ms, then the stop's 25 ms pause
  EXPECT_FALSE(device_.Playing(0));
  EXPECT_TRUE(device_.remembered().music.empty());

  ASSERT_TRUE(device_.PlayMusic(0, "theme"));
  EXPECT_FALSE(device_.MusicOff(true, 0, false));  // immediate: stopped at once
  EXPECT_FALSE(device_.Playing(0));
  EXPECT_TRUE(device_.remembered().music.empty());
  EXPECT_FALSE(device_.MusicOff(false, 0, false));  // nothing remembered: nothing to do
}

TEST_F(Device, AVoiceNamesItsSpeakingCharacter) {
  settings_.speakers = {{"aa", 22, true}, {"vaa", 22, true}};
  // The names agree with the letters up to the first other character: ren0012 gives ren though no
  // such speaker is set, aa_sys03 stops at the underscore, and 0012 gives an empty name. vaa0001
  // must not be taken for aa, which it merely contains.
  const std::pair<const char*, const char*> cases[] = {
      {"aa0001", "aa"}, {"vaa0001", "vaa"}, {"ren0012", "ren"}, {"0012", ""}, {"aa_sys03", "aa"}};
  for (auto [voice, character] : cases) EXPECT_EQ(device_.CharacterOf(voice), character) << voice;
}

// One run of the clock carries the whole test: music alone to 200 ms, the voice from there to its
// stop at 550 ms, music alone to 2500 ms, then the voice again with the backlog open.
TEST_F(Device, AStoppedVoiceReportsNoEndAndDuckingFollowsIt) {
  Put("cv/ren001.wav", test::WaveBytes(44100, 1, std::vector<int16_t>(44100 / 2, 8000)));
  Put("bgm/theme.wav", test::WaveBytes(44100, 2, std::vector<int16_t>(44100 * 2 * 4, 8000)));
  settings_.ducking = true;
  settings_.speakers = {{"ren", 40, true}, {"aki", 0, false}};
  ASSERT_TRUE(device_.Startup());
  ASSERT_TRUE(device_.PlaySound(0, "theme", "bgm", 0));
  RunUntil(200);
  EXPECT_EQ(platform_.audio_samples().back(), 8000);
  std::string cog(20, '\0');
  for (uint32_t v : {100u, 300u, 0xFFFFFFFFu, 0xFFFFFFFFu}) test::PutLe(cog, v, 4);
  Put("cv/ren001.cog", cog);
  ASSERT_TRUE(device_.PlaySound(1, "ren001", "cv", 0));
  EXPECT_EQ(host_.voices, std::vector<std::string>{"ren001"});
  EXPECT_EQ(host_.characters, std::vector<std::string>{"ren"});
  // Only the speaking character's sprites move their mouths (names compared without case).
  EXPECT_TRUE(device_.Speaks("ren_smile"));
  EXPECT_TRUE(device_.Speaks("REN02"));
  EXPECT_FALSE(device_.Speaks("aki_smile"));
  EXPECT_FALSE(device_.Speaks("re"));
  // The mouth moves before 100 ms, rests inside the range and after its end.
  const std::pair<uint32_t, int> levels[] = {{50, 1}, {150, 0}, {350, 0}};
  for (auto [at, level] : levels) {
    RunUntil(200 + at);
    EXPECT_EQ(device_.VoiceLevel(), level) << at;
  }
  RunUntil(400);
  // Music at attenuation 50 (−1250), the voice at its speaker's 40 (−800), on both sides.
  const int32_t music = 8000 * VolumeGain(-1250) >> 15, voice = 8000 * VolumeGain(-800) >> 15;
  // The clock stands at 550 ms and the voice of 0.5 s would last until 700 ms, so both are in the
  // last sample: 1897 of the music and 3184 of the voice, together 5081.
  EXPECT_EQ(platform_.audio_samples().back(), music + voice);
  device_.StopVoice();
  EXPECT_FALSE(device_.Speaks("ren_smile"));
  EXPECT_TRUE(RunUntil(2500).empty());  // stopped on purpose: no end notice
  EXPECT_EQ(platform_.audio_samples().back(), 8000);
  EXPECT_FALSE(device_.PlaySound(1, "aki001", "cv", 0));  // that speaker's voice is off
  // A voice replayed from the backlog moves no mouth.
  host_.backlog = true;
  ASSERT_TRUE(device_.PlaySound(1, "ren001", "cv", 0));
  // About 50 ms into the voice, where the first playing gave level 1, so the 0 is due to the
  // backlog.
  RunUntil(2550);
  EXPECT_EQ(device_.VoiceLevel(), 0);
  EXPECT_FALSE(device_.Speaks("ren_smile"));
}

}  // namespace
}  // namespace nem::audio

namespace nem::audio {
namespace {

// A run of music, effects and their end notices; the same every time, to the sample.
std::pair<std::vector<int16_t>, std::vector<std::string>> PlayScene(const test::TempDir& game) {
  platform::headless::HeadlessOptions o;
  o.program_path = game.path() + "/nem";
  o.keep_audio = true;
  platform::headless::HeadlessPlatform platform(o);
  Resources resources(platform.files(), [](std::string_view) {});
  resources.InitPaths(o.program_path);
  SoundSettings settings;
  settings.effect = 30;
  Host host;
  SoundDevice device(platform, resources, settings, host, {});
  device.Startup();
  device.PlaySound(0, "theme", "bgm", 0);
  for (int step = 0; step < 300; ++step) {
    platform.clock().Sleep(7);
    // Steps 5, 45, 85 and so on to 285 start eight effects, and step % 3 sends them to slots 2, 0
    // and 1 in turn.
    if (step % 40 == 5) device.PlaySound(2, "pon", "se", step % 3);
    platform::Message m;
    while (platform.PeekMessage(m)) {
      if (m.type == platform::MsgType::kUser) device.OnChannelEnded(m.value);
    }
  }
  device.Shutdown();
  platform.Finish();
  return {platform.audio_samples(), platform.records()};
}

TEST(DeviceRuns, TheSameSceneGivesTheSameSoundAndLog) {
  test::TempDir game;
  test::WriteFile(game / "bgm/theme.wav", test::WaveBytes(44100, 2, test::Ramp(30000, 2)));
  test::WriteFile(game / "se/pon.wav", test::WaveBytes(22050, 2, test::Ramp(9000, 2)));
  const auto first = PlayScene(game);
  // 2.1 s of stereo are about 185220 samples, above the 176400 of two full seconds. The two lower
  // bounds keep the comparison from passing on empty runs.
  EXPECT_GT(first.first.size(), 44100u * 2 * 2);
  EXPECT_GT(first.second.size(), 10u);
  for (int run = 0; run < 2; ++run) EXPECT_TRUE(PlayScene(game) == first) << run;
}

}  // namespace
}  // namespace nem::audio

namespace nem::audio {
namespace {

// The headless platform as a machine without a sound device.
class Soundless : public platform::headless::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  platform::Audio& audio() override { return none_; }

 private:
  platform::NoAudio none_;
};

// pon.wav exists, so its refusal cannot come from a missing file; theme does not exist, and still
// no message appears.
TEST(DeviceRuns, WithoutADeviceEverySoundOperationDoesNothing) {
  test::TempDir game;
  test::WriteFile(game / "se/pon.wav", test::WaveBytes(22050, 2, test::Ramp(9000, 2)));
  platform::headless::HeadlessOptions o;
  o.program_path = game.path() + "/nem";
  Soundless platform(o);
  Resources resources(platform.files(), [](std::string_view) {});
  resources.InitPaths(o.program_path);
  SoundSettings settings;
  Host host;
  SoundDevice device(platform, resources, settings, host, {});
  EXPECT_FALSE(device.Startup());
  EXPECT_FALSE(device.PlaySound(2, "pon", "se", 0));
  EXPECT_FALSE(device.PlayMusic(0, "theme"));
  device.Fade(0, 100);
  device.FadeStep();
  device.StopAll();
  device.StopVoice();
  EXPECT_FALSE(device.Playing(3));
  EXPECT_EQ(device.VoiceLevel(), 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(platform.now(), 0u);  // and nothing waited
}

}  // namespace
}  // namespace nem::audio

namespace nem::audio {
namespace {

TEST_F(Device, SwitchesOffRememberMusicAndAmbientButPlayNothing) {
  Put("bgm/m.wav", test::WaveBytes(44100, 2, test::Ramp(2000, 2)));
  Put("se/a.wav", test::WaveBytes(22050, 2, test::Ramp(2000, 2)));  // ambient sounds live in se/
  Put("cv/v.wav", test::WaveBytes(44100, 1, test::Ramp(2000, 1)));
  ASSERT_TRUE(device_.Startup());
  struct Case {
    const char *name, *kind;
    bool SoundSettings::*off;
    int channel;
  };
  const Case cases[] = {{"m", "bgm", &SoundSettings::music_on, 0},
                        {"a", "env", &SoundSettings::effects_on, 1},
                        {"v", "cv", &SoundSettings::voice_on, 2},
                        {"a", "se", &SoundSettings::effects_on, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Back to the defaults, where the switches are on; otherwise effects_on, cleared by the env
    // case, would keep the se case from playing.
    settings_ = {};
    EXPECT_TRUE(device_.PlaySound(2, c.name, c.kind, 1));
    EXPECT_TRUE(device_.Playing(c.channel));
    settings_.*c.off = false;
    EXPECT_FALSE(device_.PlaySound(2, c.name, c.kind, 1));
    EXPECT_FALSE(device_.Playing(c.channel));  // what played is stopped all the same
  }
  // The last call for music and for ambient sound was refused, and the names are remembered
  // nevertheless.
  EXPECT_EQ(device_.remembered().music, "m");
  EXPECT_EQ(device_.remembered().music_mode, 1);
  EXPECT_EQ(device_.remembered().ambient, "a");
  EXPECT_TRUE(host_.messages.empty());
}

}  // namespace
}  // namespace nem::audio
