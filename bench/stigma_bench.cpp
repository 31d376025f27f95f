// The status screen on the built demo game: the work of opening it (surfaces, the four files read
// and decoded, the first picture composed and shown), which must stay well under 100 ms, and one
// step of the fourth gauge's mask cross-fade over the whole screen (one step per 33 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/app_base.h"
#include "app/mode_parts.h"
#include "app/nem_base.h"
#include "graphics/graphics.h"
#include "headless_screen.h"
#include "platform/headless/headless_platform.h"
#include "screens/stigma_mode.h"
#include "script/script_engine.h"

namespace {

namespace fs = std::filesystem;

// The demo game beside the benchmarks (build/demo), started on the headless platform.
struct DemoScreen {
  DemoScreen() {
    std::error_code ec;
    const fs::path demo = fs::canonical("/proc/self/exe", ec).parent_path().parent_path() / "demo";
    if (ec || !fs::exists(demo / "GRP/sti_cp.abm")) return;
    screen.emplace((demo / "nem").string(), nem::EngineParts{});
    if (!screen->mode) return;
    mode = screen->mode.get();
    // Levels that differ from the previous ones, as after the demo's first scene.
    const char* names[] = {"iIlka_prm", "iVera_prm", "iOriel_prm", "iPella_prm"};
    const int32_t levels[] = {2, 1, 3, 6};
    for (int i = 0; i < 4; ++i) screen->app->nem().script.vars.Add('%', names[i]).i = levels[i];
  }
  std::optional<HeadlessScreen<nem::CStigmaMode>> screen;
  nem::CStigmaMode* mode = nullptr;
};

void BM_StigmaOpen(benchmark::State& state) {
  DemoScreen screen;
  if (!screen.mode) {
    state.SkipWithError("the demo game is not built");
    return;
  }
  for (auto _ : state) {
    if (!screen.mode->CreateSurfaces(0)) {
      state.SkipWithError("surfaces");
      return;
    }
    screen.mode->Enter();
    if (screen.mode->result != 0) {
      state.SkipWithError("the screen's files did not load");
      return;
    }
    screen.mode->Frame();
    screen.mode->ReleaseSurfaces();
  }
}
BENCHMARK(BM_StigmaOpen)->Unit(benchmark::kMillisecond);

void BM_StigmaMaskStep(benchmark::State& state) {
  nem::CBuffer old_picture, new_picture, out;
  old_picture.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
  new_picture.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
  out.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
  std::vector<uint8_t> mask(size_t{1280} * 720);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      old_picture.At(x, y) = static_cast<uint32_t>(x * 2654435761u + y);
      new_picture.At(x, y) = static_cast<uint32_t>(y * 40503u + x * 7);
      mask[static_cast<size_t>(y) * 1280 + x] = static_cast<uint8_t>(x + 3 * y);
    }
  int c = 101;
  for (auto _ : state) {
    nem::CStigmaMode::MaskMix(old_picture, new_picture, mask, nem::CStigmaMode::MaskFadeLevel(c), out);
    benchmark::DoNotOptimize(out.Row(0));
    c = c == 114 ? 101 : c + 1;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1280 * 720 * 4);
}
BENCHMARK(BM_StigmaMaskStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
