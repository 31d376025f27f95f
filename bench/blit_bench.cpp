// Full-frame (1280 x 720) blits against pixman's nearest operation on the same pixels.
// Budgets: alpha under 0.3 ms and at least 1.5x pixman's OVER; every other member at least as
// fast as its pixman counterpart. Pixman runs on one thread; the one-thread variants of copy and
// alpha show what the helper threads add.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "graphics/blit.h"
#include "graphics/blit_rows.h"
#include "graphics/buffer.h"
#include "graphics/row_workers.h"

#if defined(NEM_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

constexpr int kW = 1280, kH = 720;

// The destination shares large blits with helper threads, as the engine's screens do.
struct Frames {
  nem::RowWorkers workers{nem::RowWorkers::DefaultThreads()};
  nem::CBuffer src, base, dst;
  Frames() {
    src.Create(nem::CBuffer::kMemory, kH, kW, nullptr);
    base.Create(nem::CBuffer::kMemory, kH, kW, nullptr);
    dst.Create(nem::CBuffer::kMemory, kH, kW, nullptr);
    std::mt19937 rng(5);
    for (nem::CBuffer* b : {&src, &base, &dst}) {
      uint32_t* p = b->Row32(0);
      for (int i = 0; i < kW * kH; ++i) p[i] = rng();
    }
    dst.set_workers(&workers);
  }
};

Frames& F() {
  static Frames frames;
  return frames;
}

void Count(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}

// Times `blit` on the frames with the destination sharing its rows with `workers` (null: the
// calling thread alone).
template <class Blit>
void Loop(benchmark::State& state, nem::RowWorkers* workers, Blit&& blit) {
  Frames& f = F();
  f.dst.set_workers(workers);
  for (auto _ : state) {
    blit(f);
    benchmark::ClobberMemory();
  }
  f.dst.set_workers(&f.workers);
  Count(state);
}
template <class Blit>
void Loop(benchmark::State& state, Blit&& blit) {
  Loop(state, &F().workers, blit);
}

void Copy(Frames& f) {
  nem::BlitCopy(f.src, f.dst, 0, 0, kW, kH, 0, 0);
}
void Alpha(Frames& f) {
  nem::BlitAlpha(f.src, f.dst, 0, 0, kW, kH, 0, 0);
}

void BM_Copy(benchmark::State& state) {
  Loop(state, Copy);
}
void BM_Alpha(benchmark::State& state) {
  Loop(state, Alpha);
}
// Copy and alpha on the calling thread alone.
void BM_CopyOneThread(benchmark::State& state) {
  Loop(state, nullptr, Copy);
}
void BM_AlphaOneThread(benchmark::State& state) {
  Loop(state, nullptr, Alpha);
}
// Alpha shared with one helper, as on a two-core machine.
void BM_AlphaTwoThreads(benchmark::State& state) {
  nem::RowWorkers two(2);
  Loop(state, &two, Alpha);
}
// The plain arithmetic (odd width: 1279 columns).
void BM_AlphaOddWidth(benchmark::State& state) {
  Loop(state, [](Frames& f) { nem::BlitAlpha(f.src, f.dst, 0, 0, kW - 1, kH, 0, 0); });
}
// One pixel at a time, the reference the vector kernels reproduce.
void BM_AlphaScalarKernel(benchmark::State& state) {
  const auto& k = nem::blit_rows::ScalarKernels();
  Loop(state, [&](Frames& f) {
    for (int y = 0; y < kH; ++y) k.alpha_vector(f.dst.Row32(y), f.src.Row32(y), kW);
  });
}
void BM_AlphaOpacity(benchmark::State& state) {
  Loop(state, [](Frames& f) { nem::BlitAlphaOpacity(f.src, f.dst, 0, 0, kW, kH, 0, 0, 128); });
}
void BM_Add(benchmark::State& state) {
  Loop(state, [](Frames& f) { nem::BlitAdd(f.src, f.dst, 0, 0, kW, kH, 0, 0); });
}
void BM_OverBase(benchmark::State& state) {
  Loop(state, [](Frames& f) { nem::BlitOverBase(f.src, f.base, f.dst, 0, 0, kW, kH, 0, 0); });
}
// Zoom by 2: the centred 640 x 360 of the source over the whole frame.
void BM_Scaled(benchmark::State& state) {
  Loop(state,
       [](Frames& f) { nem::BlitScaled(f.src, f.dst, 0, 0, kW, kH, 320, 180, kW / 2, kH / 2, false); });
}
void BM_Fill(benchmark::State& state) {
  Loop(state, [](Frames& f) { nem::BlitFill(f.dst, 0, 0, kW, kH, 0x00112233u); });
}

// Fills of the full width and state.range(0) rows, shared out as the engine would and on the
// calling thread alone: where sharing starts to pay.
void BM_FillRows(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  Loop(state, [&](Frames& f) { nem::BlitFill(f.dst, 0, 0, kW, rows, 0x00112233u); });
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * rows * 4);
}
void BM_FillRowsOneThread(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  Loop(state, nullptr, [&](Frames& f) { nem::BlitFill(f.dst, 0, 0, kW, rows, 0x00112233u); });
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * rows * 4);
}

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Alpha)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlphaOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlphaTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlphaOddWidth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlphaScalarKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlphaOpacity)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Add)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OverBase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scaled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillRows)->Arg(64)->Arg(180)->Arg(360)->Arg(720)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FillRowsOneThread)
    ->Arg(64)
    ->Arg(180)
    ->Arg(360)
    ->Arg(720)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

#if defined(NEM_HAVE_PIXMAN)
struct PixmanFrames {
  pixman_image_t *src, *base, *dst, *half_mask;
  PixmanFrames() {
    Frames& f = F();
    src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, f.src.Row32(0), f.src.stride());
    base = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, f.base.Row32(0), f.base.stride());
    dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, f.dst.Row32(0), f.dst.stride());
    const pixman_color_t half = {0, 0, 0, 0x8000};
    half_mask = pixman_image_create_solid_fill(&half);
  }
};
PixmanFrames& P() {
  static PixmanFrames frames;
  return frames;
}

void BM_PixmanSrc(benchmark::State& state) {
  PixmanFrames& p = P();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, p.src, nullptr, p.dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  Count(state);
}
void BM_PixmanOver(benchmark::State& state) {
  PixmanFrames& p = P();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, p.src, nullptr, p.dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  Count(state);
}
// OVER through a constant half-opacity mask: the counterpart of alpha x opacity.
void BM_PixmanOverMask(benchmark::State& state) {
  PixmanFrames& p = P();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, p.src, p.half_mask, p.dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  Count(state);
}
void BM_PixmanAdd(benchmark::State& state) {
  PixmanFrames& p = P();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_ADD, p.src, nullptr, p.dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  Count(state);
}
// Pixman has no three-picture operation: the base copied into the destination, then OVER.
void BM_PixmanSrcThenOver(benchmark::State& state) {
  PixmanFrames& p = P();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, p.base, nullptr, p.dst, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_composite32(PIXMAN_OP_OVER, p.src, nullptr, p.dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  Count(state);
}
void BM_PixmanScaledNearest(benchmark::State& state) {
  PixmanFrames& p = P();
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(p.src, &t);
  pixman_image_set_filter(p.src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, p.src, nullptr, p.dst, 640, 360, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_set_transform(p.src, nullptr);
  Count(state);
}
void BM_PixmanFill(benchmark::State& state) {
  Frames& f = F();
  for (auto _ : state) {
    pixman_fill(f.dst.Row32(0), f.dst.stride() / 4, 32, 0, 0, kW, kH, 0x00332211u);
    benchmark::ClobberMemory();
  }
  Count(state);
}

BENCHMARK(BM_PixmanSrc)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanOverMask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanAdd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanSrcThenOver)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanScaledNearest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanFill)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
