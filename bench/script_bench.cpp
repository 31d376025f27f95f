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

// The self-appending loop: the text doubles until the 65,535-byte cut, then every step appends
// to a full text. 100,000 steps (50,000 iterations of the assignment and ^endw).
void BM_SelfAppendingLoop(benchmark::State& state) {
  Engine engine;
  const std::string text = "::START\r\nvar$t\r\n$t=\"ab\"\r\n^wh(1<2)\r\n$t+=$t\r\n^endw\r\n::END\r\n";
  for (auto _ : state) {
    engine.nem->script.ResetTables();
    engine.nem->script.LoadScriptText(text, "BENCH", "START");
    const int steps = engine.nem->script.RunSteps(100000);
    benchmark::DoNotOptimize(steps);
    state.counters["steps"] = steps;
  }
}
BENCHMARK(BM_SelfAppendingLoop)->Unit(benchmark::kMillisecond);

// One frame of a loop that never waits, driven as the frame step drives the script: the frame
// must end after a bounded amount of work whatever the loop does.
void BM_RunawayLoopFrame(benchmark::State& state) {
  static const char* const kLoops[] = {
      // integer statements
      "var%i\r\n^wh(1<2)\r\n%i+=1\r\n^endw\r\n",
      // appending to a full text
      "var$t\r\n$t=\"ab\"\r\n^wh(1<2)\r\n$t+=$t\r\n^endw\r\n",
      // copying a full text
      "var$t,$u\r\n$t=\"ab\"\r\n^wh(1<2)\r\n$t+=$t\r\n$u=$t\r\n^endw\r\n",
      // comparing two full texts
      "var$t,$u,%i\r\n$t=\"ab\"\r\n^wh(%i<16)\r\n$t+=$t\r\n%i+=1\r\n^endw\r\n$u=$t\r\n"
      "^wh($t==$u)\r\n^endw\r\n",
      // skipping a long block
      "var%i\r\n:top\r\n^if(1>2)\r\n@LONG@^endi\r\n^jp(top)\r\n",
      // a statement line of 64 KiB
      "var%i\r\n^wh(1<2)\r\n%i=@EXPR@\r\n^endw\r\n",
      // entering a section of 65,535 lines, whose local labels are gathered each time
      "::S\r\n^go(.S)\r\n@LONG@",
  };
  std::string text = std::string("::START\r\n") + kLoops[state.range(0)] + "::END\r\n";
  if (const size_t at = text.find("@LONG@"); at != std::string::npos) {
    std::string block;
    for (int k = 0; k < 100000; ++k) block += "%i+=1\r\n";
    text.replace(at, 6, block);
  }
  if (const size_t at = text.find("@EXPR@"); at != std::string::npos) {
    std::string expression = "1";
    while (expression.size() < 65000) expression += "+(%i*3)";
    text.replace(at, 6, expression);
  }
  Engine engine;
  engine.nem->script.ResetTables();
  engine.nem->script.LoadScriptText(text, "BENCH", "START");
  for (auto _ : state) {
    engine.nem->frame_toggle = 0;
    int steps = 0;
    do {
      engine.nem->step_again = 0;
      engine.nem->script.ScriptStep();
      ++steps;
    } while (engine.nem->step_again == 1);
    state.counters["steps"] = steps;
  }
}
BENCHMARK(BM_RunawayLoopFrame)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
