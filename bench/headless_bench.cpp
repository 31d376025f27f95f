// A headless shot: the PNG of a presented picture, written by nem-run's --shot. Budget: under
// 30 ms (it was about 240 ms at zlib's default level).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/headless/png_writer.h"

namespace {

constexpr int kW = 1280, kH = 720;

// A picture like a game's: a gradient background, flat panels, and a noisy band (text, detail).
std::vector<uint32_t> GamePicture() {
  std::vector<uint32_t> p(static_cast<size_t>(kW) * kH);
  std::mt19937 rng(3);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint32_t v =
          0xFF000000u | static_cast<uint32_t>(y * 255 / kH) << 16 | static_cast<uint32_t>(x * 255 / kW);
      if (y > 480 && y < 680 && x > 40 && x < 1240) v = 0xFF202840u;
      if (y > 500 && y < 600 && x > 60 && x < 1000 && rng() % 4 == 0) v = 0xFFFFFFFFu;
      if (y < 200 && x > 800) v ^= rng() & 0x0F0F0F;
      p[static_cast<size_t>(y) * kW + x] = v;
    }
  }
  return p;
}

void BM_Shot(benchmark::State& state) {
  const std::vector<uint32_t> picture = GamePicture();
  const std::string path = (std::filesystem::temp_directory_path() / "nem-bench-shot.png").string();
  for (auto _ : state) {
    auto written = nem::platform::headless::WritePng(path, picture.data(), kW, kH, kW, false);
    if (!written) state.SkipWithError(written.error().c_str());
  }
  std::filesystem::remove(path);
}

BENCHMARK(BM_Shot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
