// The demo's opening movie played through by nem-run: its frames reach the --shot pictures at
// their times (the movie draws a bar along its bottom that grows with the fraction of each
// second), its sound track reaches --audio, and the script goes on to the title when it ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo_copy.h"

namespace nem {
namespace {

namespace fs = std::filesystem;

// The length of the movie's seconds bar in a shot: the bright run from the left in its last rows.
int BarLength(const Bitmap32& shot) {
  const int y = shot.height - 8;
  int x = 0;
  while (x < shot.width) {
    const uint32_t p = shot.pixels[static_cast<size_t>(y) * shot.width + x];
    const int luma = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
    if (luma < 170) break;
    ++x;
  }
  return x;
}

double Rms(const std::vector<int16_t>& stereo, double from_s, double to_s) {
  const size_t a = static_cast<size_t>(from_s * 44100) * 2, b = static_cast<size_t>(to_s * 44100) * 2;
  double sum = 0;
  for (size_t i = a; i < b && i < stereo.size(); ++i) sum += static_cast<double>(stereo[i]) * stereo[i];
  return std::sqrt(sum / static_cast<double>(b - a));
}

using DemoMovie = test::DemoTest;

TEST_F(DemoMovie, TheOpeningMoviePlaysThroughIntoTheTitle) {
  // Only the logo is cut short (cancel once the sound device has started); the movie plays.
  test::WriteFile(folder / "movie.input", "1900 key Space down\n1902 key Space up\n");
  const uint32_t shot_times[] = {3300, 4700, 6150};
  std::string options = "--until 9000 --input '" + (folder / "movie.input").string() + "' --log '" +
                        (folder / "log.jsonl").string() + "' --audio '" + (folder / "mix.wav").string() + "'";
  for (uint32_t t : shot_times)
    options += " --shot " + std::to_string(t) + "='" + (folder / (std::to_string(t) + ".png")).string() + "'";
  ASSERT_TRUE(RunGame(options));

  double start = -1, end = -1, title_music = -1;
  std::istringstream lines(test::ReadFile(folder / "log.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    const auto r = nlohmann::json::parse(line);
    if (r["ev"] == "movie" && r["op"] == "start") start = r["t"].get<double>();
    if (r["ev"] == "movie" && r["op"] == "end") end = r["t"].get<double>();
    if (r["ev"] == "sound" && r["op"] == "play" && r["name"] == "bgm01.ogg" && end >= 0 && title_music < 0)
      title_music = r["t"].get<double>();
  }
  ASSERT_GE(start, 0) << "the movie did not start";
  ASSERT_GT(end, start + 5000) << "the movie did not play through";
  // The script goes on: the title's music starts right after the movie's end.
  ASSERT_GE(title_music, end);
  EXPECT_LT(title_music - end, 100);

  // Each shot shows the frame of its time: the bar is the fraction of the movie's second, within
  // two frames (the frames are taken on the frame thread's ~30 ms ticks).
  for (uint32_t t : shot_times) {
    auto shot = test::ReadPng(folder / (std::to_string(t) + ".png"));
    ASSERT_TRUE(shot.has_value()) << t;
    const double seconds = (t - start) / 1000.0;
    const double expected = 1280 * (seconds - std::floor(seconds));
    EXPECT_NEAR(BarLength(*shot), expected, 1280 * 0.067) << "the shot at " << t << " ms";
  }

  // The sound track (a chord with a bell each second) is in the mix while the movie plays; the
  // logo was cut before its music, so the stretch before the movie is silent.
  const std::string wav = test::ReadFile(folder / "mix.wav");
  ASSERT_GT(wav.size(), 44u + 44100 * 4 * 8);
  std::vector<int16_t> mix((wav.size() - 44) / 2);
  std::memcpy(mix.data(), wav.data() + 44, mix.size() * 2);
  EXPECT_GT(Rms(mix, start / 1000 + 1, end / 1000 - 1), 500);
  EXPECT_LT(Rms(mix, 0.2, 1.8), 50);
}

}  // namespace
}  // namespace nem
