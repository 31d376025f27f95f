// The cost of playing the demo's opening movie (1280 x 720 MPEG-1 at 30 frames a second with MPEG
// audio): decoding, conversion to the screen's pixels, the copy into the screen and the sound's
// resampling, all threads counted. Run `cmake --build build --target demo_movies` first; another
// movie can be named with NEM_MOVIE.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "audio/movie_player.h"
#include "platform/headless/headless_platform.h"

namespace {

std::string MoviePath() {
  if (const char* path = std::getenv("NEM_MOVIE")) return path;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  return (exe.parent_path().parent_path() / "demo" / "movie" / "opening.mpg").string();
}

// Plays the whole movie on the virtual clock, pulling its sound 10 ms at a time as the mixer
// does. Reports the processor time a second of movie costs, in percent of one core.
void BM_PlayDemoMovie(benchmark::State& state) {
  const std::string path = MoviePath();
  nem::platform::headless::HeadlessPlatform platform;
  nem::CBuffer screen;
  screen.Create(nem::CBuffer::kMemory, 720, 1280, nullptr);
  nem::CMovieScreenSink sink(screen);
  std::string error;
  nem::CDirectShow player(platform, &sink, [&](std::string_view, std::string_view text) { error = text; });
  player.Start();
  if (player.Open(path) != 0) {
    state.SkipWithError(("cannot open " + path + " (build the target demo_movies)").c_str());
    return;
  }
  std::vector<int16_t> mix(441 * 2);
  double movie_ms = 0;
  int frames = 0;
  for (auto _ : state) {
    const int before = sink.frames();
    player.Play();
    const uint64_t start = platform.now();
    while (player.Running()) {
      player.MixAudio(mix.data(), 441);
      platform.clock().Sleep(10);
    }
    movie_ms += static_cast<double>(platform.now() - start);
    frames += sink.frames() - before;
  }
  state.counters["frames_per_play"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["movie_ms_per_play"] = benchmark::Counter(movie_ms, benchmark::Counter::kAvgIterations);
  state.SetLabel(path);
  player.Close();
  player.Stop();
}
BENCHMARK(BM_PlayDemoMovie)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
