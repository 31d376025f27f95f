// One step of every screen transition and fade at 1280 x 720, at the middle of its time.
// Budget: every step under 2 ms; a cross-fade or rule-wipe step under 0.5 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/row_workers.h"
#include "graphics/transitions.h"

namespace nem {
namespace {

constexpr int32_t kW = 1280, kH = 720;

struct Screens {
  CBuffer old_picture, new_picture, front;
  RowWorkers workers{RowWorkers::DefaultThreads()};
  std::vector<uint8_t> rule = std::vector<uint8_t>(size_t{kW} * kH);
  Screens() {
    for (CBuffer* b : {&old_picture, &new_picture, &front}) b->Create(CBuffer::kMemory, kH, kW, nullptr);
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        old_picture.Row32(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 7 + y);
        new_picture.Row32(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 13 + y * 5) << 4;
        rule[size_t(y) * kW + x] = static_cast<uint8_t>(x ^ y);
      }
    }
  }
  // The front screen shares rows with helper threads as the engine's screens do (arg 1), or not.
  void Threads(bool shared) { front.set_workers(shared ? &workers : nullptr); }
};

void BM_TransitionStep(benchmark::State& state) {
  static Screens screens;
  const int effect = static_cast<int>(state.range(0));
  screens.Threads(state.range(1) != 0);
  const bool counted = effect >= 9 && effect <= 16;
  for (auto _ : state) {
    TransitionWork work;
    work.started = true;
    work.comb = 50;
    const TransitionPictures pictures{screens.old_picture, screens.new_picture, screens.front,
                                      screens.rule.data()};
    benchmark::DoNotOptimize(StepScreenTransition(effect,
                                                  effect == 7 || effect == 29 || effect == 30 ? 250 : 500,
                                                  counted ? 12 : 1000, false, work, pictures));
  }
}
void Effects(benchmark::internal::Benchmark* b) {
  for (int shared : {0, 1}) {
    for (int effect = 6; effect <= 37; ++effect)
      if (effect != 8) b->Args({effect, shared});
  }
}
BENCHMARK(BM_TransitionStep)->Apply(Effects)->Unit(benchmark::kMicrosecond);

void BM_FadeStep(benchmark::State& state) {
  static Screens screens;
  screens.Threads(state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        StepFade(effect::kFadeOutBlack, 500, 1000, false, screens.old_picture, screens.front));
}
BENCHMARK(BM_FadeStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nem

BENCHMARK_MAIN();
