// The demo game's sound as nem-run mixes it (--audio): music on the title, then music, an ambient
// loop, effects and voices in the story, each at the level of the first-start settings. The
// loudness of the mix in a stretch of time must be that of the sounds the log says were playing
// then, each taken from its own file and scaled by its channel's volume.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../audio/audio_fixture.h"
#include "audio/sound_decoder.h"
#include "audio/volume.h"
#include "platform/headless/headless_platform.h"
#include "platform/sjis.h"
#include "support/headless_test.h"

namespace nem {
namespace {

namespace fs = std::filesystem;

struct Pcm {
  int rate = 0, channels = 0;
  std::vector<int16_t> samples;
};

// A whole sound file of the generator's output, decoded by the engine's own decoder.
Pcm Decode(const std::string& path) {
  platform::headless::HeadlessOptions o;
  o.program_path = "/nonexistent/nem";
  platform::headless::HeadlessPlatform platform(o);
  audio::SoundDecoder decoder(platform.files(), [](std::string_view, std::string_view) {});
  Pcm pcm;
  if (!decoder.OpenOggFile(path)) return pcm;
  pcm.rate = decoder.rate();
  pcm.channels = decoder.channels();
  std::vector<uint8_t> piece(1 << 16);
  for (size_t n; (n = decoder.ReadPcm(piece.data(), piece.size(), false)) > 0;) {
    const size_t at = pcm.samples.size();
    pcm.samples.resize(at + n / 2);
    std::memcpy(pcm.samples.data() + at, piece.data(), n / 2 * 2);
  }
  return pcm;
}

// The mean square of the samples of `pcm` between `from_ms` and `to_ms` after its start.
double MeanSquare(const Pcm& pcm, double from_ms, double to_ms) {
  const size_t first = static_cast<size_t>(from_ms * pcm.rate / 1000) * pcm.channels;
  const size_t last =
      std::min(pcm.samples.size(), static_cast<size_t>(to_ms * pcm.rate / 1000) * pcm.channels);
  double sum = 0;
  for (size_t i = first; i < last; ++i) sum += static_cast<double>(pcm.samples[i]) * pcm.samples[i];
  // A sound that ended inside the stretch is silent for the rest of it.
  const double count = (to_ms - from_ms) * pcm.rate / 1000 * pcm.channels;
  return count > 0 ? sum / count : 0;
}

double Gain(int attenuation) {
  return audio::VolumeGain(audio::AttenuationToVolume(attenuation)) / double{audio::kUnityGain};
}

// What one channel played: from its play record to its stop or end.
struct Played {
  int channel;
  std::string name;
  double from, to;
};

TEST(DemoSound, TheMixHoldsMusicVoicesAndEffectsAtTheLevelsOfTheSettings) {
  const fs::path build = NEM_BINARY_DIR;
  if (!fs::exists(build / "demo/nem") || !fs::exists(build / "demo-sounds")) GTEST_SKIP() << "no demo";
  test::TempDir scratch;
  const fs::path game = fs::path(scratch.path()) / "demo";
  fs::copy(build / "demo", game, fs::copy_options::recursive);
  const std::string wav = scratch / "mix.wav", log = scratch / "log.jsonl";
  const std::string command = (build / "bin/nem-run").string() + " '" + game.string() +
                              "' --until 27000 --input '" + NEM_SOURCE_DIR + "/demo/play.input' --log '" +
                              log + "' --audio '" + wav + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

  // The channels' stretches, from the log.
  std::vector<Played> played;
  std::map<int, size_t> open;
  for (const std::string& line : [&] {
         std::vector<std::string> lines;
         std::istringstream in(test::ReadFile(log));
         for (std::string l; std::getline(in, l);) lines.push_back(l);
         return lines;
       }()) {
    const auto r = nlohmann::json::parse(line);
    if (r["ev"] != "sound") continue;
    const int ch = r["ch"].get<int>();
    const double t = r["t"].get<double>();
    if (r["op"] == "play") {
      open[ch] = played.size();
      played.push_back({ch, r["name"].get<std::string>(), t, 27000});
    } else if (open.count(ch)) {
      played[open[ch]].to = std::min(played[open[ch]].to, t);
      if (r["op"] == "stop") open.erase(ch);
    }
  }
  std::map<std::string, int> kinds;
  for (const Played& p : played)
    ++kinds[p.channel == 0 ? "music" : p.channel == 1 ? "ambient" : p.channel == 2 ? "voice" : "effect"];
  EXPECT_GE(kinds["music"], 2);
  EXPECT_GE(kinds["ambient"], 1);
  EXPECT_GE(kinds["voice"], 2);
  EXPECT_GE(kinds["effect"], 2);

  // The mix: a WAVE file of 44,100 Hz 16-bit stereo, its data after a 44-byte header.
  const std::string bytes = test::ReadFile(wav);
  ASSERT_GT(bytes.size(), 44u + 44100 * 4 * 8);
  Pcm mix{44100, 2, std::vector<int16_t>((bytes.size() - 44) / 2)};
  std::memcpy(mix.samples.data(), bytes.data() + 44, mix.samples.size() * 2);

  // First-start settings: music attenuation 60, voice 0, effects (and ambient) 50; a voice of a
  // listed character ("aa...", "ga...") plays at that character's 22 on top of the voice's 0.
  auto gain_of = [](const Played& p) {
    if (p.channel == 2) {
      const bool listed = p.name.starts_with("aa") || p.name.starts_with("ga");
      return Gain(audio::CombineVoiceAttenuation(0, listed ? 22 : 0));
    }
    return p.channel == 0 ? Gain(60) : Gain(50);
  };
  const std::string sounds = (build / "demo-sounds").string();
  auto file_of = [&](const Played& p) {
    const char* folder = p.channel == 0 ? "bgm" : p.channel == 1 ? "env" : p.channel == 2 ? "cv" : "se";
    return sounds + "/" + folder + "/" + p.name;
  };
  std::map<std::string, Pcm> decoded;

  // Stretches of time: the title's music alone, then the story's music, ambient sound, voices and
  // effects together. Each kind must carry a real share of a stretch, or its level is not tested.
  struct Stretch {
    double from, to;
  };
  std::map<int, double> share_max;
  // The voices come once the story's first scene has been clicked through: their stretch is
  // taken from the log.
  Stretch voiced{0, 0};
  for (const Played& p : played) {
    if (p.channel == 2 && voiced.to == 0) voiced = {p.from + 50, std::min(p.from + 600, p.to - 10)};
  }
  ASSERT_GT(voiced.to, voiced.from) << "no voice was played";
  for (const Stretch s : {Stretch{2200, 2950}, Stretch{3150, 3650}, Stretch{3750, 4600}, voiced}) {
    double expected = 0;
    std::map<int, double> part;
    for (const Played& p : played) {
      const double from = std::max(s.from, p.from), to = std::min(s.to, p.to);
      if (to <= from) continue;
      Pcm& pcm = decoded[p.name];
      if (pcm.samples.empty()) pcm = Decode(file_of(p));
      ASSERT_FALSE(pcm.samples.empty()) << file_of(p);
      const double g = gain_of(p);
      const double power =
          g * g * MeanSquare(pcm, from - p.from, to - p.from) * (to - from) / (s.to - s.from);
      part[std::min(p.channel, 3)] += power;
      expected += power;
    }
    const double measured = MeanSquare(mix, s.from, s.to);
    ASSERT_GT(expected, 0) << s.from;
    const double ratio = std::sqrt(measured / expected);
    EXPECT_GT(ratio, 0.9) << "the mix from " << s.from << " to " << s.to << " ms is too quiet";
    EXPECT_LT(ratio, 1.1) << "the mix from " << s.from << " to " << s.to << " ms is too loud";
    for (const auto& [kind, power] : part) share_max[kind] = std::max(share_max[kind], power / expected);
  }
  for (int kind = 0; kind < 4; ++kind) EXPECT_GT(share_max[kind], 0.2) << "channel kind " << kind;
}

// In the running program the fade of `bgmoff` is stepped by the frame loop and holds the script
// until the music has stopped; the effect of mode 1 holds it until its end notice came.
TEST(SoundRun, TheFrameLoopEndsFadesAndEffectWaits) {
  test::TempDir game;
  test::WriteFile(game / "bgm/theme.wav", test::WaveBytes(44100, 2, test::Ramp(44100 * 4, 2)));
  test::WriteFile(game / "bgm/next.wav", test::WaveBytes(44100, 2, test::Ramp(44100 * 4, 2)));
  test::WriteFile(game / "se/pon.wav", test::WaveBytes(22050, 2, test::Ramp(11025, 2)));
  test::WriteFile(
      game / "txt/START.TXT",
      Utf8ToSjis("::START\r\nbgmon(\"theme\",0)\r\nwait(500)\r\nbgmoff(0,0)\r\nbgmon(\"next\",0)\r\n"
                 "seon(\"pon\",1,0)\r\nbgmoff(1,0)\r\nwait(5000)\r\n::END\r\n"));
  const std::string log = game / "log.jsonl";
  const std::string command =
      std::string(NEM_BINARY_DIR) + "/bin/nem-run '" + game.path() + "' --until 5000 --log '" + log + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::vector<std::pair<double, std::string>> sounds;
  std::istringstream in(test::ReadFile(log));
  for (std::string line; std::getline(in, line);) {
    const auto r = nlohmann::json::parse(line);
    if (r["ev"] != "sound") continue;
    sounds.emplace_back(r["t"].get<double>(), std::to_string(r["ch"].get<int>()) + " " +
                                                  r["op"].get<std::string>() + " " +
                                                  r["name"].get<std::string>());
  }
  ASSERT_EQ(sounds.size(), 7u) << test::ReadFile(log);
  const std::vector<std::string> order = {"0 play theme.wav", "0 stop theme.wav", "0 play next.wav",
                                          "3 play pon.wav",   "3 end pon.wav",    "3 stop pon.wav",
                                          "0 stop next.wav"};
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(sounds[i].second, order[i]) << i;
  const double faded = sounds[1].first - sounds[0].first;
  EXPECT_GE(faded, 500 + 1200) << "the fade ran its 1200 ms";
  EXPECT_LE(faded, 500 + 1200 + 100);
  EXPECT_NEAR(sounds[2].first, sounds[1].first, 30) << "the script went on once the music stopped";
  EXPECT_GE(sounds[6].first, sounds[4].first) << "the music stops only after the effect's end";
}

}  // namespace
}  // namespace nem
