// The periodic screen update with an animated character over a full-screen background, and
// with nothing animating.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "graphics/image_record.h"
#include "graphics/scene.h"
#include "graphics/screens.h"
#include "platform/headless/headless_platform.h"

namespace nem {
namespace {

struct Bench {
  platform::headless::HeadlessPlatform platform;
  CAppBase app{platform};
  std::unique_ptr<CNemBase> nem = std::make_unique<CNemBase>(app);

  explicit Bench(bool animated) {
    nem->screens.Create();
    Scene& scene = nem->scene;
    scene.CreateTable(4);
    ImageRecord& bg = *scene.Sprite(0);
    bg.name = "bg";
    bg.kind = 24;
    bg.width = 1280;
    bg.height = 720;
    bg.pixels.assign(1280 * 720, 0xFF336699u);
    // A 400 x 600 character of three frames composed over its opaque base (kind 1).
    ImageRecord& ch = *scene.Sprite(1);
    ch.name = "ch";
    ch.kind = animated ? 1 : 32;
    ch.x = 440;
    ch.y = 120;
    ch.width = 400;
    ch.height = 600;
    ch.frame_count = 3;
    ch.group_count = 1;
    ch.pixels.assign(400 * 600 * 3, 0x80C08040u);
    ch.anim_table = {0, 0, 3, 0, 0, 0, 1, 0, 2, 0};
  }
};

void BM_ScreenUpdateAnimated(benchmark::State& state) {
  Bench b(true);
  for (auto _ : state) {
    b.nem->scene.ScreenUpdate();
    benchmark::DoNotOptimize(b.nem->screens.front().pixels()[0]);
  }
}
BENCHMARK(BM_ScreenUpdateAnimated)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The composition alone, without handing the picture to the display.
void BM_IdleUpdateAnimated(benchmark::State& state) {
  Bench b(true);
  for (auto _ : state) benchmark::DoNotOptimize(b.nem->scene.IdleUpdate());
}
BENCHMARK(BM_IdleUpdateAnimated)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ScreenUpdateStill(benchmark::State& state) {
  Bench b(false);
  for (auto _ : state) b.nem->scene.ScreenUpdate();
}
BENCHMARK(BM_ScreenUpdateStill)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace nem

BENCHMARK_MAIN();
