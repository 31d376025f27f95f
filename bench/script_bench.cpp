// Script engine hot paths: loading a 1 MiB script (budget: under 20 ms) and running 1,000,000
// statements in a ^wh loop (budget: under 1 s).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app_base.h"
#include "app/nem_base.h"
#include "core/text.h"
#include "platform/headless/headless_platform.h"
#include "platform/sjis.h"
#include "script/script_engine.h"

namespace {

struct Engine {
  nem::platform::headless::HeadlessPlatform platform;
  nem::CAppBase app{platform};
  std::unique_ptr<nem::CNemBase> nem = std::make_unique<nem::CNemBase>(app);
};

// About 1 MiB of a typical scenario: sections, local labels, statements, story text with names.
std::string MakeScript(size_t bytes) {
  std::string out = "::START\r\n";
  const std::string story = nem::Utf8ToSjis("[太郎]\r\n「今日はいい天気だね。散歩に行こうか」\r\n\r\n");
  for (int n = 0; out.size() < bytes; ++n) {
    if (n % 500 == 0) out += "::SEC" + std::to_string(n) + "\r\n";
    if (n % 50 == 0) out += ":loc" + std::to_string(n) + "\r\n";
    out += "# comment line\r\n%a = %a + " + std::to_string(n) + " * 2\r\n";
    out += "bgon(\"BG" + std::to_string(n % 40) + "\", 0, 0)\r\n";
    out += story;
  }
  return out + "::END\r\n";
}

void BM_LoadScript1MiB(benchmark::State& state) {
  Engine engine;
  const std::string text = MakeScript(1 << 20);
  for (auto _ : state) {
    engine.nem->script.LoadScriptText(text, "BENCH", "START");
    benchmark::DoNotOptimize(engine.nem->script.lines.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadScript1MiB)->Unit(benchmark::kMillisecond);

void BM_MillionStatementsInWhileLoop(benchmark::State& state) {
  Engine engine;
  // Five statements an iteration (four in the body, then ^endw): 200,000 iterations.
  const std::string text =
      "::START\r\nvar%i,%a,%b\r\n^wh(%i<200000)\r\n%i+=1\r\n%a=%a+%i*3\r\n%b=(%a&255)^%i\r\n"
      "^if(%b==-1)\r\n^endi\r\n^endw\r\n::END\r\n";
  for (auto _ : state) {
    engine.nem->script.ResetTables();
    engine.nem->script.LoadScriptText(text, "BENCH", "START");
    const int steps = engine.nem->script.RunSteps(2000000);
    benchmark::DoNotOptimize(steps);
    state.counters["steps"] = steps;
  }
}
BENCHMARK(BM_MillionStatementsInWhileLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
