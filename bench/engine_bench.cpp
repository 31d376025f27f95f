// Start-up of the engine on the headless platform, from a fresh platform to the first loop pass
// (a normal build: about 6 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_base.h"
#include "platform/headless/headless_platform.h"
#include "platform/sjis.h"

namespace {

namespace fs = std::filesystem;

// A game folder whose START script only waits, removed at the end.
struct WaitingGame {
  WaitingGame() {
    std::string pattern = (fs::temp_directory_path() / "nem-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    dir = pattern;
    fs::create_directories(dir / "txt");
    std::ofstream(dir / "txt/START.TXT", std::ios::binary)
        << nem::Utf8ToSjis("::START\r\n^wh(1==1)\r\nwait(100)\r\n^endw\r\n::END\r\n");
  }
  ~WaitingGame() {
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
  fs::path dir;
};

void BM_StartUp(benchmark::State& state) {
  WaitingGame game;
  if (game.dir.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  for (auto _ : state) {
    nem::platform::headless::HeadlessOptions options;
    options.program_path = (game.dir / "nem").string();
    nem::platform::headless::HeadlessPlatform platform(options);
    nem::CAppBase app(platform);
    if (!app.Startup()) {
      state.SkipWithError("start-up failed");
      return;
    }
    benchmark::DoNotOptimize(&app);
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
