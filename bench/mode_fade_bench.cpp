// One step of the system screens' cross-fade: 1280 x 720 x 4 bytes mixed through the blend
// table. Three steps of at least 15 ms each must be far from that budget.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/nem_base.h"
#include "graphics/buffer.h"
#include "screens/prog_mode.h"

namespace {

void BM_FadeStep(benchmark::State& state) {
  auto tables = std::make_unique<nem::BlendTables>();
  tables->Fill();
  nem::CBuffer to, from, out;
  to.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
  from.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
  out.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      to.At(x, y) = static_cast<uint32_t>(x * 2654435761u + y);
      from.At(x, y) = static_cast<uint32_t>(y * 40503u + x * 7);
    }
  int k = 1;
  for (auto _ : state) {
    nem::MixScreens(&tables->blend[0][0][0], k, to, from, out);
    benchmark::DoNotOptimize(out.Row(0));
    k = k % 3 + 1;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1280 * 720 * 4);
}
BENCHMARK(BM_FadeStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
