// The sound mix: 19 channels playing (music, ambient, voice and 16 effects, 22,050 Hz ones
// resampled) and all channels idle, mixed as the device asks, in 1024-frame pieces. Budget:
// under 3 % of one core for one second of sound (44,100 frames), i.e. under 30 ms per second of
// sound; idle channels cost nothing.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_buffer.h"
#include "audio/volume.h"

namespace {

using nem::audio::BufferFormat;
using nem::audio::Mixer;
using nem::audio::SoundBuffer;

// The formats of the channels: music 44,100 Hz stereo, voice 44,100 Hz mono, the rest 22,050 Hz.
BufferFormat Format(int channel) {
  if (channel == 0) return {44100, 2};
  if (channel == 2) return {44100, 1};
  return {22050, 2};
}
constexpr int kChannels = 19;

struct Channels {
  explicit Channels(bool playing) {
    for (int c = 0; c < kChannels; ++c) {
      buffers[c] = std::make_unique<SoundBuffer>(Format(c));
      SoundBuffer& b = *buffers[c];
      for (int h = 0; h < 2; ++h) {
        int16_t* s = b.Half(h);
        for (size_t i = 0; i < b.half_frames() * b.format().channels; ++i)
          s[i] = static_cast<int16_t>((i * 37 + c) % 8000);
      }
      b.SetVolume(nem::audio::AttenuationToVolume(c % 3 * 10));
      if (playing) b.Play();
      mixer.AddBuffer(&b);
    }
  }
  std::array<std::unique_ptr<SoundBuffer>, kChannels> buffers;
  Mixer mixer;
};

void MixOneSecond(benchmark::State& state, bool playing) {
  Channels channels(playing);
  std::vector<int16_t> out(1024 * 2);
  for (auto _ : state) {
    for (size_t done = 0; done < 44100; done += 1024) channels.mixer.Mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_MixNineteenChannels(benchmark::State& state) {
  MixOneSecond(state, true);
}
void BM_MixIdle(benchmark::State& state) {
  MixOneSecond(state, false);
}
BENCHMARK(BM_MixNineteenChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixIdle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
