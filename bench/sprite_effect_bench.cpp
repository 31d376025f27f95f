// One step of the heavier sprite effects at 1280 x 720: a full-screen background and a 400 x 600
// character. Budget: every step under 2 ms.
#include <benchmark/benchmark.h>

#include <memory>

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

  Bench() {
    nem->screens.Create();
    Scene& scene = nem->scene;
    scene.CreateTable(4);
    ImageRecord& bg = *scene.Sprite(0);
    bg.name = "bg";
    bg.kind = 24;
    bg.width = 1280;
    bg.height = 720;
    bg.pixels.assign(1280 * 720, 0xFF336699u);
    ImageRecord& ch = *scene.Sprite(1);
    ch.name = "ch";
    ch.kind = 32;
    ch.x = 440;
    ch.y = 120;
    ch.width = 400;
    ch.height = 600;
    ch.pixels.assign(400 * 600, 0x80C08040u);
    scene.RedrawAllSprites();
  }
};

// Arguments: the `ef` type and the sprite (-1: the whole picture).
void BM_SpriteEffectStep(benchmark::State& state) {
  Bench b;
  Scene& scene = b.nem->scene;
  EfArgs a;
  a.type = static_cast<int32_t>(state.range(0));
  a.sprite = static_cast<int32_t>(state.range(1));
  a.a3 = 200, a.a4 = 100, a.a5 = 3300, a.d = 1000;
  if (a.type == 30) a.a3 = 0, a.a4 = 300, a.a5 = 1;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Ef(a);
    // The middle of the effect: the half turn at a quarter turn, the counted ones at step 5.
    b.platform.clock().Sleep(250);
    for (int i = 0; i < 5 && (a.type == 20 || a.type == 28); ++i) scene.StepEffects();
    state.ResumeTiming();
    benchmark::DoNotOptimize(scene.StepEffects());
    state.PauseTiming();
    scene.ClearEffectQueue();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SpriteEffectStep)
    ->ArgNames({"type", "sprite"})
    ->Args({1, 1})    // slide: the front pass
    ->Args({11, -1})  // shake: the offset picture
    ->Args({19, -1})  // quake with alternating sprites
    ->Args({20, -1})  // squash of the whole picture
    ->Args({20, 1})   // squash of one sprite
    ->Args({28, -1})  // the tear
    ->Args({29, -1})  // zoom quake
    ->Args({30, 1})   // half turn
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// A cross-fade, a rule wipe and an iris step through the scene at half its time, without and with
// snow (arg 1). The snow adds the particles, and for the iris (which draws only what changed)
// the canvas copy. Budget: a cross-fade or rule-wipe step under 0.5 ms with the snow too.
void BM_SceneTransitionStep(benchmark::State& state) {
  Bench b;
  Scene& scene = b.nem->scene;
  if (state.range(1) != 0) scene.Fall(1);
  scene.Ud(static_cast<int32_t>(state.range(0)), 1000, {});
  if (state.range(0) == 2) {
    scene.rule.indices.resize(size_t{1280} * 720);
    for (size_t i = 0; i < scene.rule.indices.size(); ++i)
      scene.rule.indices[i] = static_cast<uint8_t>(i % 1280 ^ i / 1280);
  }
  // The rule wipe runs at twice the pace: its half time is at 250 ms.
  b.platform.clock().Sleep(state.range(0) == 2 ? 250 : 500);
  for (auto _ : state) benchmark::DoNotOptimize(scene.StepEffects());
}
BENCHMARK(BM_SceneTransitionStep)
    ->ArgNames({"type", "snow"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({26, 0})
    ->Args({26, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace nem

BENCHMARK_MAIN();
