// A movie's sound reaches the sound device's mix: alone, and added to a channel that plays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/audio_fixture.h"
#include "audio/movie_player.h"
#include "audio/sound_device.h"
#include "graphics/buffer.h"
#include "platform/headless/headless_platform.h"
#include "platform/sjis.h"
#include "resource/resources.h"
#include "support/headless_test.h"
#include "test_movie.h"

namespace nem::audio {
namespace {

// ShowMessage is the one callback a host has to supply; the others have default bodies.
struct QuietHost : SoundHost {
  void ShowMessage(std::string_view, std::string_view, platform::BoxIcon) override {}
};

// Covers both channels of interleaved stereo. The divisor is the length asked for, not the samples
// found, so a mix that stops short gives a lower figure; to_frame must be greater than from_frame.
double Rms(const std::vector<int16_t>& s, size_t from_frame, size_t to_frame) {
  double sum = 0;
  for (size_t i = from_frame * 2; i < to_frame * 2 && i < s.size(); ++i)
    sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>((to_frame - from_frame) * 2));
}

TEST(MovieMix, TheMovieSoundIsMixedAloneAndWithTheChannels) {
  test::TempDir game;
  test::TestMovieRecipe recipe;
  for (int i = 0; i < 5; ++i) {  // two seconds
    for (const test::Rgb& c : test::DistinctColours()) recipe.colours.push_back(c);
  }
  recipe.tone_hz = 500;
  const std::string movie = game / "tone.mpg";
  ASSERT_EQ(test::WriteTestMovie(movie, recipe), "");
  // A steady music of amplitude 4000 (a square wave, RMS 4000).
  std::vector<int16_t> square;
  // The sign changes after 50 frames, a period of 100 frames or 441 Hz, apart from the movie's 500
  // Hz. Two equal samples go in for the two sides.
  for (int i = 0; i < 44100 * 2; ++i)
    square.insert(square.end(), 2, static_cast<int16_t>(i / 50 % 2 ? 4000 : -4000));
  test::WriteFile(game / "bgm/square.wav", test::WaveBytes(44100, 2, square));

  platform::headless::HeadlessOptions o;
  o.program_path = game.path() + "/nem";
  o.keep_audio = true;
  platform::headless::HeadlessPlatform platform(o);
  Resources resources(platform.files(), [](std::string_view) {});
  resources.InitPaths(o.program_path);
  SoundSettings settings;
  QuietHost host;
  SoundDevice device(platform, resources, settings, host, SoundDevice::Options{0});
  ASSERT_TRUE(device.Startup());
  CBuffer screen;
  ASSERT_EQ(screen.Create(CBuffer::kMemory, 720, 1280, nullptr), CBuffer::kOk);
  CMovieScreenSink sink(screen);
  CDirectShow player(platform, &sink,
                     [](std::string_view, std::string_view text) { ADD_FAILURE() << SjisToUtf8(text); });
  ASSERT_EQ(player.Start(), 0);
  device.SetMovie(&player);

  ASSERT_EQ(player.Open(movie), 0);
  ASSERT_EQ(player.Play(), 0);
  const uint64_t start = platform.now();
  platform.clock().Sleep(600);
  ASSERT_TRUE(device.PlaySound(0, "square", "bgm", 0));
  const uint64_t music = platform.now();
  platform.clock().Sleep(600);
  // Detached before it is closed, so the mix no longer asks the player for sound.
  device.SetMovie(nullptr);
  player.Close();
  device.Shutdown();
  platform.Finish();

  const std::vector<int16_t> mix = platform.audio_samples();
  const double tone = 0.5 * 32767 / std::sqrt(2.0);  // the movie's tone at full volume
  const size_t s = start * 441 / 10, m = music * 441 / 10;
  // The windows keep clear of the changes: from 200 ms after the start to 50 ms before the music,
  // then from 100 to 500 ms into it.
  EXPECT_NEAR(Rms(mix, s + 8820, m - 2205), tone, 0.05 * tone) << "the movie alone";
  // Tones of different pitch add by power: 11585 and 4000 give about 12256. The 5 % allowed
  // reaches down to 11643, still above the movie alone, so missing music would be noticed.
  const double both = std::sqrt(tone * tone + 4000.0 * 4000.0);
  EXPECT_NEAR(Rms(mix, m + 4410, m + 22050), both, 0.05 * both) << "the movie with the music";
}

}  // namespace
}  // namespace nem::audio
