// Opening the settings screen of the built demo: the surfaces, the two pictures and the page
// background read and decoded, the page composed with every element and the face name drawn,
// then one pass of its loop (a close request waiting ends it) and the teardown. Budget: 100 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_base.h"
#include "app/game_parts.h"
#include "app/nem_base.h"
#include "core/modes.h"
#include "platform/headless/headless_platform.h"
#include "text/font_catalog.h"
#include "text/font_list.h"

namespace {

namespace fs = std::filesystem;

void BM_OpenSettingsScreen(benchmark::State& state) {
  const fs::path built = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "demo";
  if (!fs::exists(built / "nem")) {
    state.SkipWithError("the demo game is not built (cmake --build build --target demo_pictures)");
    return;
  }
  // A copy: the persistence part writes its files into the game's save folder.
  const fs::path game = fs::temp_directory_path() / "nem-bench-config";
  fs::remove_all(game);
  fs::copy(built, game, fs::copy_options::recursive);
  fs::remove(game / "movie/opening.mpg");
  nem::platform::headless::HeadlessOptions options;
  options.program_path = (game / "nem").string();
  options.keep_records = false;
  nem::platform::headless::HeadlessPlatform platform(options);
  nem::CAppBase app(platform, nem::GameParts());
  const auto started = std::chrono::steady_clock::now();
  const bool up = app.Startup();
  // Start-up lists the installed faces for the screen's font buttons.
  state.counters["startup_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (!up) {
    state.SkipWithError("the demo did not start");
    return;
  }
  nem::CNemBase& nem = app.nem();
  // The first opening also makes the screens and the renderer of the face names; it is counted
  // apart ("first_ms").
  nem::platform::Message close;
  close.type = nem::platform::MsgType::kClose;
  platform.PostMessage(close);
  const auto start = std::chrono::steady_clock::now();
  nem.modes.Run(nem::ModeId::kConfig);
  state.counters["first_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  for (auto _ : state) {
    // Each run ends at its first pass on the close request the previous one posted again.
    const int result = nem.modes.Run(nem::ModeId::kConfig);
    benchmark::DoNotOptimize(result);
  }
  fs::remove_all(game);
}
BENCHMARK(BM_OpenSettingsScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// Listing the installed faces the font buttons step through (once, at start-up).
void BM_ListFaces(benchmark::State& state) {
  for (auto _ : state) {
    nem::FontCatalog catalog;
    nem::FontList fonts;
    fonts.Enumerate(catalog);
    benchmark::DoNotOptimize(fonts.count());
  }
}
BENCHMARK(BM_ListFaces)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
