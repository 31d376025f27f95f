// Full-frame (1280 x 720) blits against pixman's nearest operation on the same pixels.
// Budgets: alpha under 0.3 ms and at least 1.5x pixman's OVER; every other member at least as
// fast as its pixman counterpart.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "graphics/blit.h"
#include "graphics/blit_rows.h"
#include "graphics/buffer.h"

#if defined(NEM_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

constexpr int kW = 1280, kH = 720;

struct Frames {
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

void BM_Copy(benchmark::State& state) {
  Frames& f = F();
  for (auto _ : state) {
    nem::BlitCopy(f.src, f.dst, 0, 0, kW, kH, 0, 0);
    benchmark::ClobberMemory();
  }
  Count(state);
}
void BM_Alpha(benchmark::State& state) {
  Frames& f = F();
  for (auto _ : state) {
    nem::BlitAlpha(f.src, f.dst, 0, 0, kW, kH, 0, 0);
    benchmark::ClobberMemory();
  }
  Count(state);
}
// The plain arithmetic (odd width: 1279 columns).
void BM_AlphaOddWidth(benchmark::State& state) {
  Frames& f = F();
  for (auto _ : state) {
    nem::BlitAlpha(f.src, f.dst, 0, 0, kW - 1, kH, 0, 0);
    benchmark::ClobberMemory();
  }
  Count(state);
}
// One pixel at a time, the reference the vector kernels reproduce.
void BM_AlphaScalarKernel(benchmark::State& state) {
  Frames& f = F();
  const auto& k = nem::blit_rows::ScalarKernels();
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) k.alpha_vector(f.dst.Row32(y), f.src.Row32(y), kW);
    benchmark::ClobberMemory();
  }
  Count(state);
}
void BM_AlphaOpacity(benchmark::State& state) {
  Frames& f = F();
  for (auto _ : state) {
    nem::BlitAlphaOpacity(f.src, f.dst, 0, 0, kW, kH, 0, 0, 128);
    benchmark::ClobberMemory();
  }
  Count(state);
}
void BM_Add(benchmark::State& state) {
  Frames& f = F();
  for (auto _ : state) {
    nem::BlitAdd(f.src, f.dst, 0, 0, kW, kH, 0, 0);
    benchmark::ClobberMemory();
  }
  Count(state);
}
void BM_OverBase(benchmark::State& state) {
  Frames& f = F();
  for (auto _ : state) {
    nem::BlitOverBase(f.src, f.base, f.dst, 0, 0, kW, kH, 0, 0);
    benchmark::ClobberMemory();
  }
  Count(state);
}
// Zoom by 2: the centred 640 x 360 of the source over the whole frame.
void BM_Scaled(benchmark::State& state) {
  Frames& f = F();
  for (auto _ : state) {
    nem::BlitScaled(f.src, f.dst, 0, 0, kW, kH, 320, 180, kW / 2, kH / 2, false);
    benchmark::ClobberMemory();
  }
  Count(state);
}
void BM_Fill(benchmark::State& state) {
  Frames& f = F();
  for (auto _ : state) {
    nem::BlitFill(f.dst, 0, 0, kW, kH, 0x00112233u);
    benchmark::ClobberMemory();
  }
  Count(state);
}

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Alpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaOddWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaScalarKernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaOpacity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Add)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverBase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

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

BENCHMARK(BM_PixmanSrc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanOverMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanAdd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanSrcThenOver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanScaledNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFill)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
