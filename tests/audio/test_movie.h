// Small movies for the player's tests, encoded at run time with FFmpeg's own encoders: each frame
// one flat colour, and optionally a sound track of one steady tone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nem::test {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct TestMovieRecipe {
  int width = 64, height = 36;
  int fps = 25;              // a rate MPEG-1 knows
  std::vector<Rgb> colours;  // one a frame
  int gop = 5;
  // A fine grain over the flat colours (a few steps of brightness), which makes the frames as
  // large as those of real movies relative to the container's packets.
  bool grain = false;
  // From this frame on the pictures' times leap two minutes ahead (a spliced file); -1: never.
  int leap_at = -1;
  // The sound track: none when tone_hz is 0.
  int tone_hz = 0;
  double tone_amplitude = 0.5;  // of full scale
  int sample_rate = 44100;
  std::string container = "mpeg";  // "mpeg" (MPEG-1 video, MPEG audio) or "avi" (MPEG-4, PCM)
};

// Ten colours far apart.
std::vector<Rgb> DistinctColours();
// Writes the movie; empty on success, else what failed.
std::string WriteTestMovie(const std::string& path, const TestMovieRecipe& recipe);
// The index of the colour of `colours` nearest to the BGRA pixel.
int NearestColour(uint32_t bgra, const std::vector<Rgb>& colours);

}  // namespace nem::test
