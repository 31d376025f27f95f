// The sound commands run by the interpreter on an engine with the real sound part (on the
// headless platform's virtual clock): what plays, on which channel, and how the script waits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../audio/audio_fixture.h"
#include "app/app_base.h"
#include "app/nem_base.h"
#include "audio/sound_system.h"
#include "core/sound.h"
#include "platform/sjis.h"
#include "script/script_engine.h"
#include "support/headless_test.h"

namespace nem::test {
namespace {

// The headless platform as a machine without a sound device.
class Soundless : public platform::headless::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  platform::Audio& audio() override { return none_; }

 private:
  platform::NoAudio none_;
};

// The sound records of the run's log, as "ch op name".
std::vector<std::string> SoundRecords(const platform::headless::HeadlessPlatform& platform) {
  std::vector<std::string> out;
  for (const auto& r : LogRecords(platform, "sound")) {
    out.push_back(std::to_string(r["ch"].get<int>()) + " " + r["op"].get<std::string>() + " " +
                  r["name"].get<std::string>());
  }
  return out;
}

template <class PlatformType>
class SoundEngine {
 public:
  explicit SoundEngine(const TempDir& game) : platform_(Options(game)), app_(platform_) {
    EngineParts parts;
    parts.sound = [](const EngineServices& s) {
      return std::make_unique<audio::SoundSystem>(s.platform, s.flags, s.messages, s.resources,
                                                  audio::SoundDevice::Options{0});
    };
    nem_ = std::make_unique<CNemBase>(app_, parts);
    nem_->resources.InitPaths(platform_.ProgramPath());
  }
  ~SoundEngine() { nem_->sound.Shutdown(); }

  static platform::headless::HeadlessOptions Options(const TempDir& game) {
    platform::headless::HeadlessOptions o = GameOptions(game.path());
    o.keep_audio = true;
    return o;
  }

  CNemBase& nem() { return *nem_; }
  PlatformType& platform() { return platform_; }

  // `utf8` as the section START of txt/TEST.TXT, run until it waits or ends.
  void Run(const TempDir& game, std::string_view utf8) {
    nem_->script.ResetTables();
    nem_->script.wait_state = 0;
    WriteFile(game / "txt/TEST.TXT", Utf8ToSjis("::START\n" + std::string(utf8) + "::END\n"));
    nem_->script.LoadScript("TEST");
    nem_->script.vars.Add('%', "after");
    Continue();
  }
  void Continue() {
    for (int k = 0; k < 10000 && !nem_->script.Halted() && nem_->script.wait_state == 0; ++k) {
      nem_->script.ExecuteStep();
    }
  }
  // The clock in 10 ms passes up to `ms` later: window messages to the engine, the fade step, and
  // the script whenever it no longer waits.
  void Pass(uint32_t ms) {
    const uint64_t until = platform_.now() + ms;
    while (platform_.now() < until) {
      platform_.clock().Sleep(10);
      platform::Message m;
      while (platform_.PeekMessage(m)) nem_->OnMessage(m);
      nem_->sound.FadeStep();
      Continue();
    }
  }
  std::vector<std::string> Sounds() { return SoundRecords(platform_); }
  std::string BgmVariable() {
    const VarRecord* bgm = nem_->script.vars.Find("bgm");
    if (!bgm) return "(none)";
    return bgm->type == '%' ? std::to_string(bgm->i) : "\"" + bgm->s + "\"";
  }

 private:
  PlatformType platform_;
  CAppBase app_;
  std::unique_ptr<CNemBase> nem_;
};

class SoundCommands : public ::testing::Test {
 protected:
  SoundCommands() {
    WriteFile(game_ / "bgm/theme.wav", WaveBytes(44100, 2, Ramp(44100 * 3, 2)));
    WriteFile(game_ / "se/pon.wav", WaveBytes(22050, 2, Ramp(11025, 2)));  // half a second
    EXPECT_TRUE(engine_.nem().sound.Startup());
  }
  uint32_t Wait() { return engine_.nem().script.wait_state; }
  int32_t Int(std::string_view name) {
    const VarRecord* r = engine_.nem().script.vars.Find(name);
    return r ? r->i : -1;
  }

  TempDir game_;
  SoundEngine<platform::headless::HeadlessPlatform> engine_{game_};
};

TEST_F(SoundCommands, BgmonKeepsThePlayingMusicUnlessTheExtensionIsGiven) {
  engine_.Run(game_, "bgmon(\"theme\",0)\n");
  EXPECT_EQ(engine_.BgmVariable(), "\"theme\"");
  engine_.Pass(300);
  const std::vector<std::string> first = {"0 play theme.wav"};
  EXPECT_EQ(engine_.Sounds(), first);

  engine_.Run(game_, "bgmon(\"theme\",0)\n");  // the same music without its extension: it goes on
  engine_.Pass(100);
  EXPECT_EQ(engine_.Sounds(), first);

  // With the extension the names differ: the music stops and "theme.wav" is looked for as
  // theme.wav.ogg and theme.wav.wav, which do not exist.
  engine_.Run(game_, "bgmon(\"theme.wav\",0)\n");
  const std::vector<std::string> restarted = {"0 play theme.wav", "0 stop theme.wav"};
  EXPECT_EQ(engine_.Sounds(), restarted);
  const auto boxes = LogRecords(engine_.platform(), "msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["caption"], "警告");
  EXPECT_EQ(boxes[0]["text"], "「 theme.wav 」　サウンドファイルオープンに失敗しました。");

  engine_.Run(game_, "bgmon(7,0)\n");  // a number is only kept in `bgm`
  EXPECT_EQ(engine_.BgmVariable(), "7");
  EXPECT_EQ(engine_.Sounds(), restarted);
}

TEST_F(SoundCommands, BgmoffFadesWhileTheScriptWaitsOrStopsAtOnce) {
  engine_.Run(game_, "bgmon(\"theme\",0)\nbgmoff(0,0)\n%after=1\n");
  EXPECT_EQ(Wait(), kWaitSoundFade);
  EXPECT_EQ(engine_.BgmVariable(), "\"\"");
  const uint64_t start = engine_.platform().now();
  while (Wait() != 0 && engine_.platform().now() < start + 3000) engine_.Pass(10);
  // The fade's last step at 1200 ms, and the stop's own 25 ms pause.
  EXPECT_EQ(engine_.platform().now() - start, 1225u);
  EXPECT_EQ(Int("after"), 1);
  EXPECT_EQ(engine_.Sounds().back(), "0 stop theme.wav");

  // The mix fell toward silence over the fade: its last 100 ms are far quieter than its first.
  const std::vector<int16_t> mix = engine_.platform().audio_samples();
  auto loudness = [&](uint64_t from_ms) {
    double sum = 0;
    for (uint64_t i = from_ms * 882 / 10; i < (from_ms + 100) * 882 / 10 && i < mix.size(); ++i)
      sum += std::abs(static_cast<double>(mix[i]));
    return sum;
  };
  EXPECT_LT(loudness(start + 1100), loudness(start) / 4);

  engine_.Run(game_, "bgmon(\"theme\",0)\nbgmoff(1,0)\n%after=2\n");
  EXPECT_EQ(Wait(), 0u);
  EXPECT_EQ(Int("after"), 2);
  EXPECT_FALSE(engine_.nem().sound.Remembered().music.size());
  EXPECT_EQ(engine_.Sounds().back(), "0 stop theme.wav");
}

TEST_F(SoundCommands, EffectSlotsAndTheWaitOfModeOne) {
  // The slot is held to 0-15: slot 20 is the last effect channel.
  engine_.Run(game_, "seon(\"pon\",2,20)\nseon(\"pon\",2,4)\n");
  EXPECT_EQ(Wait(), 0u);
  EXPECT_EQ(engine_.Sounds(), (std::vector<std::string>{"18 play pon.wav", "7 play pon.wav"}));
  engine_.Run(game_, "seoff(-1)\n");

  // Mode 1 plays on the first slot whatever slot is given, and the script waits for its end (a
  // half-second effect ends when the first half of the two-second buffer has played).
  engine_.Run(game_, "seon(\"pon\",1,9)\n%after=1\n");
  EXPECT_EQ(Wait(), kWaitVoice);
  EXPECT_EQ(engine_.Sounds().back(), "3 play pon.wav");
  const uint64_t start = engine_.platform().now();
  while (Wait() != 0 && engine_.platform().now() < start + 3000) engine_.Pass(10);
  EXPECT_EQ(Int("after"), 1);
  EXPECT_GE(engine_.platform().now() - start, 1000u);
  EXPECT_LT(engine_.platform().now() - start, 1100u);
  const auto sounds = engine_.Sounds();
  EXPECT_EQ(sounds[sounds.size() - 2], "3 end pon.wav");
}

TEST_F(SoundCommands, VoicesPlayOnceAndTheScriptGoesOn) {
  WriteFile(game_ / "cv/aa0001.wav", WaveBytes(44100, 1, Ramp(22050, 1)));
  engine_.Run(game_, "cv(\"aa\")\ncvon(\"aa0001\")\n%after=1\n");
  EXPECT_EQ(Wait(), 0u);
  EXPECT_EQ(Int("after"), 1);
  EXPECT_EQ(engine_.Sounds().back(), "2 play aa0001.wav");
  const VarRecord* cv = engine_.nem().script.vars.Find("cv");
  ASSERT_NE(cv, nullptr);
  EXPECT_EQ(cv->s, "aa");
  engine_.Run(game_, "cvoff\n");  // stopped on purpose: no end is reported
  engine_.Pass(1500);
  const auto sounds = engine_.Sounds();
  EXPECT_EQ(sounds.back(), "2 stop aa0001.wav");
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "2 end aa0001.wav"), 0);
}

// What a save keeps of the sound, and a load bringing music and ambient sound back.
TEST_F(SoundCommands, RememberedNamesComeBackOnRestore) {
  WriteFile(game_ / "se/rain.wav", WaveBytes(22050, 2, Ramp(22050, 2)));
  engine_.Run(game_, "bgmon(\"theme\",0)\nenvon(\"rain\",2)\nseon(\"pon\",2,5)\n");
  const SoundNames names = engine_.nem().sound.Remembered();
  EXPECT_EQ(names.music, "theme");
  EXPECT_EQ(names.music_mode, 2);  // looping
  EXPECT_EQ(names.ambient, "rain");
  EXPECT_EQ(names.ambient_mode, 1);  // once
  EXPECT_EQ(names.last, "pon");
  EXPECT_EQ(names.last_mode, 2);

  engine_.nem().sound.StopForTitle();
  EXPECT_TRUE(engine_.nem().sound.Remembered().music.empty());
  engine_.nem().sound.Restore(names);
  const auto sounds = engine_.Sounds();
  ASSERT_GE(sounds.size(), 2u);
  EXPECT_EQ(sounds[sounds.size() - 2], "0 play theme.wav");
  EXPECT_EQ(sounds.back(), "1 play rain.wav");
  EXPECT_EQ(engine_.nem().sound.Remembered().music_mode, 2);
  EXPECT_EQ(engine_.nem().sound.Remembered().ambient_mode, 1);
}

// Without a sound device the game goes on silently: no box, no wait, nothing more on stderr than
// the platform's own line.
TEST(SoundCommandsWithoutDevice, TheScriptRunsThroughSilently) {
  TempDir game;
  WriteFile(game / "bgm/theme.wav", WaveBytes(44100, 2, Ramp(44100, 2)));
  WriteFile(game / "se/pon.wav", WaveBytes(22050, 2, Ramp(11025, 2)));
  SoundEngine<Soundless> engine(game);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(engine.nem().sound.Startup());
  engine.Run(game,
             "bgmon(\"theme\",0)\nseon(\"pon\",1,0)\ncvon(\"aa0001\")\nbgmoff(0,0)\nenvoff(0,0)\n%after=1\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(engine.nem().script.wait_state, 0u);
  const VarRecord* after = engine.nem().script.vars.Find("after");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->i, 1);
  EXPECT_TRUE(LogRecords(engine.platform(), "msgbox").empty());
  EXPECT_EQ(engine.platform().now(), 0u);
}

}  // namespace
}  // namespace nem::test
