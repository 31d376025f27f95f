/*
 * Checks the movie player against short generated movies whose pictures have distinct colours, so
 * that one pixel of the screen tells which frame is shown. The fixture joins a headless platform,
 * a screen buffer, a sink that draws into it and the player; time passes there when a test sleeps,
 * so frames and positions can be expected to the millisecond. The player is started once, then a
 * movie goes through Open, Play and Close, with pauses, seeks and loops between. Sound is pulled
 * in slices of 441 frames, which is 10 ms, and judged by its level and its zero crossings. The
 * last test repeats the play on real threads with looser bounds.
 */
#include "audio/movie_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "platform/headless/headless_platform.h"
#include "platform/sjis.h"
#include "platform/std_threads.h"
#include "support/headless_test.h"
#include "test_movie.h"

namespace nem {
namespace {

using platform::headless::HeadlessPlatform;

// One message of the player as it was handed over, its text still in Shift-JIS.
struct Message {
  std::string caption, text;
};

// Leaves the colours empty, which Movie() takes as the request for the ten of the fixture.
test::TestMovieRecipe WithTone(int hz) {
  test::TestMovieRecipe recipe;
  recipe.tone_hz = hz;
  return recipe;
}

// A player on the headless platform drawing into a 1280 x 720 screen; the virtual clock moves only
// when the test sleeps.
class MoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(screen_.Create(CBuffer::kMemory, 720, 1280, nullptr), CBuffer::kOk);
    player_ = std::make_unique<CDirectShow>(platform_, &sink_,
                                            [this](std::string_view caption, std::string_view text) {
                                              messages_.push_back({std::string(caption), std::string(text)});
                                            });
    ASSERT_EQ(player_->Start(), 0);
  }
  // Destroys the player, and with it its use of the sink, the screen and the message list, while
  // these still exist.
  void TearDown() override { player_.reset(); }

  // The flat colours with a 440 Hz tone, unless the test says otherwise.
  std::string Movie(const std::string& name, test::TestMovieRecipe recipe = WithTone(440)) {
    if (recipe.colours.empty()) recipe.colours = colours_;
    const std::string path = dir_ / name;
    const std::string error = test::WriteTestMovie(path, recipe);
    EXPECT_EQ(error, "");
    return path;
  }
  // Runs the program (the frame thread) on until `ms` after `from`.
  void SleepUntil(uint64_t from, uint32_t ms) {
    // A time already passed becomes a sleep of 0 ms; without the maximum the unsigned difference
    // would wrap to a huge one.
    const uint64_t target = std::max(from + ms, platform_.now());
    platform_.clock().Sleep(static_cast<uint32_t>(target - platform_.now()));
  }
  // A pixel of 0 counts as untouched and gives -1, which relies on the screen being cleared to 0.
  // Otherwise the index of the nearest colour is the frame number, since coding a movie shifts its
  // colours a little.
  int FrameAt(int x, int y) {
    if (screen_.At(x, y) == 0) return -1;
    return test::NearestColour(screen_.At(x, y), colours_);
  }

  test::TempDir dir_;
  HeadlessPlatform platform_;
  CBuffer screen_;
  CMovieScreenSink sink_{screen_};
  std::vector<Message> messages_;
  std::vector<test::Rgb> colours_ = test::DistinctColours();
  std::unique_ptr<CDirectShow> player_;
};

TEST_F(MoviePlayerTest, FramesAppearAtTheirTimesAtThePosition) {
  const std::string path = Movie("flat.mpg");
  struct Place {
    int x, y;    // the movie position
    int px, py;  // a screen pixel inside what shows of it
  };
  // The first place lies wholly on the screen, the other two are cut off at a corner. At (-20,
  // -10) the screen pixel (0, 0) shows the movie's pixel (20, 10); at (1250, 700) a part of 30 x
  // 20 pixels is left, with (1279, 719) as its last one.
  for (const Place place : {Place{100, 50, 130, 70}, Place{-20, -10, 0, 0}, Place{1250, 700, 1279, 719}}) {
    SCOPED_TRACE(place.x);
    // Wipes the frames of the place before, so that a pixel that was not drawn reads as -1 and the
    // checks around the movie find 0.
    std::fill_n(screen_.Row32(0), 1280 * 720, 0u);
    player_->SetPosition(place.x, place.y);
    ASSERT_EQ(player_->Open(path), 0);
    EXPECT_EQ(player_->video_width(), 64);
    EXPECT_EQ(player_->video_height(), 36);
    EXPECT_FALSE(player_->CoversScreen());
    const platform::Rect r = player_->MovieRect();
    EXPECT_EQ(r.left, place.x);
    EXPECT_EQ(r.bottom, place.y + 36);
    const uint64_t start = platform_.now();
    ASSERT_EQ(player_->Play(), 0);
    // At 25 frames a second a frame lasts 40 ms, and the times sit on both sides of the changes:
    // 39 / 40 is frame 0, 40 / 40 is frame 1, 399 / 40 is frame 9. At 0 the first frame must show
    // after a sleep of no length.
    for (uint32_t t : {0u, 39u, 40u, 79u, 80u, 201u, 239u, 240u, 399u}) {
      SleepUntil(start, t);
      EXPECT_EQ(FrameAt(place.px, place.py), static_cast<int>(t / 40)) << "at " << t << " ms";
      EXPECT_EQ(player_->GetPositionMs(), static_cast<int32_t>(t));
    }
    // Nothing outside the movie was touched.
    if (place.x > 0) {
      EXPECT_EQ(screen_.At(place.x - 1, place.y), 0u);
    }
    if (place.x + 64 < 1280) {
      EXPECT_EQ(screen_.At(place.x + 64, place.y + 35), 0u);
    }
    if (place.y + 36 < 720) {
      // For the movie at x = -20 the column is moved to 0, the first one on the screen. The
      // conditions before these checks likewise keep them from reading beyond the screen's edge.
      EXPECT_EQ(screen_.At(std::max(place.x, 0), place.y + 36), 0u);
    }
    player_->Close();
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(MoviePlayerTest, PauseAndResumeKeepThePosition) {
  ASSERT_EQ(player_->Open(Movie("flat.mpg")), 0);
  EXPECT_EQ(player_->Pause(), -1);  // not running yet
  const uint64_t start = platform_.now();
  ASSERT_EQ(player_->Play(), 0);
  SleepUntil(start, 100);
  // Paused at 100 ms, which is frame 100 / 40 = 2. The 600 ms until Resume() do not count, so 60
  // ms after it the position is 160 and the frame 4. A second Pause() or Resume() changes nothing
  // and returns -1.
  EXPECT_EQ(player_->Pause(), 0);
  EXPECT_EQ(player_->Paused(), 1);
  EXPECT_EQ(player_->Running(), 0);
  EXPECT_EQ(player_->Pause(), -1);
  SleepUntil(start, 700);
  EXPECT_EQ(player_->GetPositionMs(), 100);
  EXPECT_EQ(player_->GetPositionFrames(), 2);
  EXPECT_EQ(FrameAt(10, 10), 2);
  EXPECT_EQ(player_->Resume(), 0);
  EXPECT_EQ(player_->Resume(), -1);
  EXPECT_EQ(player_->Paused(), 0);
  EXPECT_EQ(player_->Running(), 1);
  SleepUntil(start, 760);
  EXPECT_EQ(player_->GetPositionMs(), 160);
  EXPECT_EQ(FrameAt(10, 10), 4);
  // Halt pauses too.
  player_->Halt();
  EXPECT_EQ(player_->Paused(), 1);
  SleepUntil(start, 900);
  EXPECT_EQ(player_->GetPositionMs(), 160);
}

TEST_F(MoviePlayerTest, TheEndPausesOrLoops) {
  // Without sound the movie ends exactly with its last frame (a sound track may run longer).
  const std::string path = Movie("flat.mpg", test::TestMovieRecipe{});
  for (int loop : {0, 1}) {
    SCOPED_TRACE(loop);
    ASSERT_EQ(player_->Open(path), 0);
    EXPECT_NEAR(player_->DurationMs(), 400, 40);
    // SetLoop() returns 1 when the setting was already in force and 0 when it changed it. Looping
    // is off at first, so the first call gives 1 in the round with 0 and 0 in the round with 1,
    // and the repeated call gives 1 in both.
    EXPECT_EQ(player_->SetLoop(loop), loop == 0 ? 1 : 0);
    EXPECT_EQ(player_->SetLoop(loop), 1);
    EXPECT_EQ(player_->GetLoop(), loop);
    const uint64_t start = platform_.now();
    ASSERT_EQ(player_->Play(), 0);
    SleepUntil(start, 390);
    EXPECT_EQ(player_->Running(), 1);
    SleepUntil(start, 450);
    if (loop) {
      EXPECT_EQ(player_->Running(), 1);
      EXPECT_EQ(player_->Paused(), 0);
      // The movie lasts 400 ms, so 450 ms is 50 ms into the second pass and 850 ms is 50 ms into
      // the third; both show frame 1. Checking two passes would reveal a drift that grows with the
      // loops.
      EXPECT_EQ(player_->GetPositionMs(), 50);
      EXPECT_EQ(FrameAt(10, 10), 1);
      SleepUntil(start, 850);
      EXPECT_EQ(player_->GetPositionMs(), 50);
      EXPECT_EQ(FrameAt(10, 10), 1);
    } else {
      EXPECT_EQ(player_->Running(), 0);
      EXPECT_EQ(player_->Paused(), 1);
      EXPECT_TRUE(player_->Ended());
      // The last frame stays on the screen after the end.
      EXPECT_EQ(FrameAt(10, 10), 9);
      // Resumed at the end, it finds the end again at once.
      EXPECT_EQ(player_->Resume(), 0);
      platform_.clock().Sleep(1);
      EXPECT_TRUE(player_->Ended());
      EXPECT_EQ(player_->Paused(), 1);
      // Played again from the start.
      const uint64_t again = platform_.now();
      // Play() after the end starts from the beginning without a new Open(), and clears the mark
      // of the end.
      ASSERT_EQ(player_->Play(), 0);
      SleepUntil(again, 45);
      EXPECT_EQ(FrameAt(10, 10), 1);
      EXPECT_FALSE(player_->Ended());
    }
    player_->Close();
    EXPECT_EQ(player_->Running(), 0);
  }
}

TEST_F(MoviePlayerTest, SeekShowsTheFrameThere) {
  ASSERT_EQ(player_->Open(Movie("flat.mpg")), 0);
  struct Case {
    bool paused;
    int32_t to;
    int frame;
    int32_t position_after_20ms;
  };
  // While the movie runs, the position after 20 ms is the target plus 20; while it is paused it
  // stays at the target. 330 is frame 330 / 40 = 8. Targets outside the movie are held to it: 5000
  // becomes 400, showing the last frame, and -10 becomes 0. The running cases come first because
  // the loop pauses the movie and does not resume it.
  const Case cases[] = {
      {false, 120, 3, 140}, {false, 0, 0, 20}, {false, 330, 8, 350}, {false, 40, 1, 60},
      {true, 280, 7, 280},  {true, 79, 1, 79}, {true, 5000, 9, 400}, {true, -10, 0, 0},
  };
  const uint64_t start = platform_.now();
  ASSERT_EQ(player_->Play(), 0);
  SleepUntil(start, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    if (c.paused && !player_->Paused()) {
      ASSERT_EQ(player_->Pause(), 0);
    }
    const uint64_t at = platform_.now();
    ASSERT_EQ(player_->Seek(c.to), 0);
    // The sleep of 1 ms lets the frame thread run and draw the frame sought, which it must do
    // while paused as well.
    SleepUntil(at, 1);
    EXPECT_EQ(FrameAt(10, 10), c.frame);
    SleepUntil(at, 20);
    EXPECT_EQ(player_->GetPositionMs(), c.position_after_20ms);
    EXPECT_EQ(player_->Paused(), c.paused ? 1 : 0);
  }
  player_->Close();
  EXPECT_EQ(player_->Seek(10), -1);
  EXPECT_EQ(player_->Play(), -1);
}

// Three seconds at 30 frames a second in groups of 15 pictures, with sound: the demuxer's
// timestamp seeks land late in such files, yet play starts at the first frame and a seek shows
// the frame at its target.
TEST_F(MoviePlayerTest, LongerMoviesStartAtTheFirstFrameAndSeekExactly) {
  test::TestMovieRecipe recipe = WithTone(440);
  recipe.fps = 30;
  recipe.gop = 15;
  recipe.grain = true;
  // The ten colours repeat over 90 frames, so a colour gives the frame number modulo 10. An error
  // of a whole ten frames would not be seen here, smaller ones are.
  for (int i = 0; i < 90; ++i) recipe.colours.push_back(colours_[static_cast<size_t>(i % 10)]);
  ASSERT_EQ(player_->Open(Movie("long.mpg", recipe)), 0);
  EXPECT_NEAR(player_->DurationMs(), 3000, 40);
  // 1234 ms is picture 1234 * 30 / 1000 = 37, so colour 7. It lies inside the group that begins at
  // picture 30, so a seek that stopped at the start of the group would show colour 0.
  auto frame_of = [](int64_t ms) { return static_cast<int>(ms * 30 / 1000 % 10); };
  // The second round calls Play() with the movie still running at 2990 ms, so it must go back to
  // the first frame by itself.
  for (int round = 0; round < 2; ++round) {
    const uint64_t start = platform_.now();
    ASSERT_EQ(player_->Play(), 0);
    for (uint32_t t : {0u, 34u, 500u, 1001u, 2990u}) {
      SleepUntil(start, t);
      EXPECT_EQ(FrameAt(10, 10), frame_of(t)) << "at " << t;
    }
  }
  ASSERT_EQ(player_->Pause(), 0);
  // The order mixes steps back and forward, and goes to the very start in between.
  for (int32_t to : {2500, 1234, 567, 0, 2020}) {
    ASSERT_EQ(player_->Seek(to), 0);
    platform_.clock().Sleep(1);
    EXPECT_EQ(FrameAt(10, 10), frame_of(to)) << "seek to " << to;
    EXPECT_EQ(player_->GetPositionMs(), to);
  }
}

// The RMS of one channel and the number of rising zero crossings.
struct ToneFigures {
  double rms = 0;
  int crossings = 0;
};
template <typename Sample>
ToneFigures Measure(const std::vector<Sample>& stereo, size_t from, size_t to, int channel, double offset) {
  ToneFigures f;
  double sum = 0;
  double prev = 0;
  for (size_t i = from; i < to; ++i) {
    // The offset is what the buffer held before the sound was added. Taking it away leaves the
    // sound alone, for its level as well as for its crossings of zero.
    const double v = static_cast<double>(stereo[i * 2 + channel]) - offset;
    sum += v * v;
    // Rising crossings come once a period, so their number is the pitch times the seconds
    // measured. The first sample has none before it and is passed over.
    if (i > from && prev < 0 && v >= 0) ++f.crossings;
    prev = v;
  }
  f.rms = std::sqrt(sum / static_cast<double>(to - from));
  return f;
}

// Pulls `ms` of sound the way the mixer does, 10 ms at a time while the clock moves on.
template <typename Sample>
std::vector<Sample> Pull(HeadlessPlatform& platform, CDirectShow& player, int ms, Sample fill,
                         size_t* added) {
  // `fill` stands for what the mix already holds, and MixAudio() adds to it. 10 ms are 441 frames,
  // so `ms` should be a multiple of 10; `added` sums the frames the player says it supplied.
  std::vector<Sample> out(static_cast<size_t>(ms) * 441 / 10 * 2, fill);
  *added = 0;
  for (int slice = 0; slice < ms / 10; ++slice) {
    *added += player.MixAudio(out.data() + static_cast<size_t>(slice) * 441 * 2, 441);
    platform.clock().Sleep(10);
  }
  return out;
}

TEST_F(MoviePlayerTest, SoundIsResampledTo44100) {
  for (int rate : {44100, 48000, 32000}) {
    SCOPED_TRACE(rate);
    test::TestMovieRecipe recipe;
    recipe.tone_hz = 1000;
    recipe.sample_rate = rate;
    ASSERT_EQ(player_->Open(Movie("tone" + std::to_string(rate) + ".mpg", recipe)), 0);
    EXPECT_TRUE(player_->has_audio());
    ASSERT_EQ(player_->Play(), 0);
    size_t added = 0;
    const auto out = Pull<int32_t>(platform_, *player_, 300, 0, &added);
    // A supplied count of 13230 frames for 300 ms means that no slice came up short, whatever the
    // rate of the file.
    EXPECT_EQ(added, 300u * 441 / 10);
    for (int channel : {0, 1}) {
      // The first 0.1 s is left out and the 0.2 s after it measured. Samples of 48000 Hz passed on
      // without resampling would sound at 919 Hz and give 184 crossings instead of 200.
      const ToneFigures f = Measure(out, 4410, 4410 * 3, channel, 0);
      EXPECT_NEAR(f.rms, 0.5 * 32767 / std::sqrt(2.0), 0.03 * 0.5 * 32767 / std::sqrt(2.0));
      EXPECT_NEAR(f.crossings, 200, 2);  // 1 kHz over 0.2 s
    }
    player_->Close();
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(MoviePlayerTest, SoundComesAtTheAttenuationAndAddsToTheMix) {
  test::TestMovieRecipe recipe;
  recipe.tone_hz = 500;
  const std::string path = Movie("tone.mpg", recipe);
  struct Case {
    int attenuation;
    bool music_on;
    int volume;     // hundredths of a decibel
    double factor;  // of the full amplitude
  };
  // The factor is 10 to the power of volume / 2000: -1250 gives 0.2371. In the last case the
  // volume remains 0, full loudness, and the switch alone silences the movie.
  const Case cases[] = {
      {0, true, 0, 1.0},         {20, true, -200, 0.7943}, {50, true, -1250, 0.2371},
      {99, true, -4900, 0.0035}, {100, true, -10000, 0},   {0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attenuation);
    EXPECT_EQ(CDirectShow::AttenuationToVolume(c.attenuation), c.volume);
    ASSERT_EQ(player_->Open(path), 0);
    player_->SetMusicSwitch(c.music_on);
    player_->SetVolume(c.attenuation);
    EXPECT_EQ(player_->GetVolume(), c.attenuation);
    ASSERT_EQ(player_->Play(), 0);
    size_t added = 0;
    const auto out = Pull<int16_t>(platform_, *player_, 200, int16_t{1000}, &added);
    const ToneFigures f = Measure(out, 2205, 4410 * 2 - 2205, 0, 1000);
    const double full = 0.5 * 32767 / std::sqrt(2.0);
    // The extra 1.0 allows for rounding to whole samples, which counts when little is left: at
    // attenuation 99 the level is about 40, and 3 % of that is barely more than 1.
    EXPECT_NEAR(f.rms, full * c.factor, 0.03 * full * c.factor + 1.0);
    // Silence is told by the count as well: a muted movie reports no frames, while one at
    // attenuation 99 still does.
    EXPECT_EQ(added == 0, c.factor == 0);
    player_->Close();
  }
  // Back to full volume with the switch on, since the last case left the movie silent.
  player_->SetMusicSwitch(true);
  player_->SetVolume(0);

  // Loud sound on a loud mix is clipped; a paused movie adds nothing.
  ASSERT_EQ(player_->Open(path), 0);
  ASSERT_EQ(player_->Play(), 0);
  size_t added = 0;
  auto out = Pull<int16_t>(platform_, *player_, 50, int16_t{32000}, &added);
  // The tone swings by about 16383, so 32000 plus its crest passes the 16-bit range and has to
  // stop at 32767. Its trough reaches about 15600, well below the 22000 asked for; a sum that
  // wrapped round would fail the first check or spoil the second.
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
  EXPECT_LT(*std::min_element(out.begin(), out.end()), 32000 - 10000);
  ASSERT_EQ(player_->Pause(), 0);
  out = Pull<int16_t>(platform_, *player_, 50, int16_t{7}, &added);
  EXPECT_EQ(added, 0u);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 7; }));
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // when the function returns.
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A WAVE file: sound FFmpeg reads, but no picture.
std::string WaveBytes() {
  std::string w = "RIFF";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [&](uint16_t v) {
    for (int i = 0; i < 2; ++i) w += static_cast<char>(v >> (8 * i));
  };
  // A tenth of a second at 4 bytes a frame, 17640 bytes. The size after RIFF is 36 more: what
  // follows it up to the data is 4 bytes of WAVE, 24 of the format part and 8 of the data header.
  const uint32_t data = 44100 * 4 / 10;
  u32(36 + data);
  w += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  w += "data";
  u32(data);
  w += std::string(data, '\0');
  return w;
}

TEST_F(MoviePlayerTest, UnreadableFilesGiveTheMessageAndNoMovie) {
  const std::string good = ReadBytes(Movie("good.mpg"));
  // An AVI whose picture is in a format no decoder knows (its codec tag made up).
  test::TestMovieRecipe avi_recipe = WithTone(440);
  avi_recipe.container = "avi";
  std::string unknown = ReadBytes(Movie("known.avi", avi_recipe));
  // The new tag is as long as the old one, so the sizes and offsets inside the file still hold.
  // The search may go on from the same place, because the replacement does not contain the tag
  // looked for.
  for (size_t at = unknown.find("FMP4"); at != std::string::npos; at = unknown.find("FMP4", at))
    unknown.replace(at, 4, "QZQZ");
  std::string noise(8192, '\0');
  // Bytes from a formula instead of a random source, so the file is the same in each run.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  struct Case {
    const char* name;
    std::string bytes;  // none: the file is missing
    // Needed beside the bytes: empty.mpg has none either, but is written and exists.
    bool write;
    const char* names;  // what the middle line names
  };
  const Case cases[] = {
      {"missing.mpg", "", false, "missing.mpg"},
      {"empty.mpg", "", true, "avformat_open_input"},
      {"noise.mpg", noise, true, "avformat_open_input"},
      {"header.mpg", good.substr(0, 40), true, "avformat_"},
      {"sound.wav", WaveBytes(), true, "no video stream"},
      {"unknown.avi", unknown, true, "no decoder for the video"},
  };
  // The message is a fixed head, a middle that names the cause and a fixed tail. The test compares
  // both ends exactly and asks for more than the two together, so the middle cannot be empty.
  const std::string head = Sjis("ムービーの初期化エラーです。\n");
  const std::string tail = Sjis("\nドライバを最新の物に更新してください。");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    const std::string path = dir_ / c.name;
    if (c.write) WriteBytes(path, c.bytes);
    EXPECT_EQ(player_->Open(path), -1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].caption, "NEM");
    EXPECT_EQ(messages_[0].text.substr(0, head.size()), head);
    ASSERT_GT(messages_[0].text.size(), head.size() + tail.size());
    EXPECT_EQ(messages_[0].text.substr(messages_[0].text.size() - tail.size()), tail);
    EXPECT_NE(messages_[0].text.find(c.names), std::string::npos) << messages_[0].text;
    // A failed Open() leaves the player without a movie but usable: Play() refuses, time may pass,
    // Close() is accepted, and the next case opens its file with the same player.
    EXPECT_FALSE(player_->opened());
    EXPECT_EQ(player_->Play(), -1);
    EXPECT_EQ(player_->Running(), 0);
    platform_.clock().Sleep(50);
    player_->Close();
  }
}

TEST_F(MoviePlayerTest, DamagedMoviesPlayWhatTheyCanAndEnd) {
  test::TestMovieRecipe recipe;
  recipe.tone_hz = 700;
  std::string bytes = ReadBytes(Movie("good.mpg", recipe));
  std::string scribbled = bytes;
  // Overwrites one byte in seven of the middle third, so that the beginning and the end stay
  // whole.
  for (size_t i = scribbled.size() / 3; i < scribbled.size() * 2 / 3; i += 7)
    scribbled[i] = static_cast<char>(i);
  std::string zeroed = bytes;
  // Clears from a quarter of the file up to its last 200 bytes, leaving a long stretch without any
  // picture.
  std::fill(zeroed.begin() + static_cast<ptrdiff_t>(zeroed.size() / 4), zeroed.end() - 200, '\0');
  test::TestMovieRecipe leap = recipe;
  leap.leap_at = 5;
  const std::pair<const char*, std::string> cases[] = {
      {"leap.mpg", ReadBytes(Movie("leap_source.mpg", leap))},
      {"cut.mpg", bytes.substr(0, bytes.size() * 6 / 10)},
      {"scribbled.mpg", scribbled},
      {"zeroed.mpg", zeroed},
  };
  std::vector<std::string> opened;
  for (const auto& [name, data] : cases) {
    SCOPED_TRACE(name);
    const std::string path = dir_ / name;
    WriteBytes(path, data);
    if (player_->Open(path) != 0) {
      EXPECT_FALSE(messages_.empty());  // refused with the message: fine too
      continue;
    }
    opened.push_back(name);
    const uint64_t start = platform_.now();
    ASSERT_EQ(player_->Play(), 0);
    std::vector<int16_t> sound(4410 * 2);
    // The loop gives up after 100 turns, or 1000 ms, so a movie that does not end fails the next
    // check instead of hanging the test. The movie lasts 400 ms and may take up to 700.
    for (int i = 0; i < 100 && player_->Running(); ++i) {
      player_->MixAudio(sound.data(), 441);
      platform_.clock().Sleep(10);
    }
    EXPECT_EQ(player_->Running(), 0);
    EXPECT_LE(platform_.now() - start, 700u);
    player_->Close();
  }
  // Their beginnings are whole, so they all open.
  EXPECT_EQ(opened.size(), 4u);
}

TEST_F(MoviePlayerTest, AMovieWithoutSoundPlaysSilentlyAfterTheMessage) {
  // Open() returns 0 in spite of the message: a missing sound track is reported but does not
  // refuse the movie.
  ASSERT_EQ(player_->Open(Movie("silent.mpg", test::TestMovieRecipe{})), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].caption, "NEM");
  EXPECT_NE(messages_[0].text.find("AVMEDIA_TYPE_AUDIO"), std::string::npos);
  EXPECT_FALSE(player_->has_audio());
  const uint64_t start = platform_.now();
  ASSERT_EQ(player_->Play(), 0);
  std::vector<int16_t> sound(441 * 2);
  EXPECT_EQ(player_->MixAudio(sound.data(), 441), 0u);
  SleepUntil(start, 130);
  EXPECT_EQ(FrameAt(10, 10), 3);
}

TEST_F(MoviePlayerTest, OtherContainersAndCodecsPlay) {
  test::TestMovieRecipe recipe;
  recipe.container = "avi";
  recipe.tone_hz = 440;
  ASSERT_EQ(player_->Open(Movie("clip.avi", recipe)), 0);
  EXPECT_TRUE(player_->has_audio());
  const uint64_t start = platform_.now();
  ASSERT_EQ(player_->Play(), 0);
  for (uint32_t t : {0u, 41u, 170u, 390u}) {
    SleepUntil(start, t);
    EXPECT_EQ(FrameAt(10, 10), static_cast<int>(t / 40)) << t;
  }
}

TEST_F(MoviePlayerTest, CloseStopsAtOnceAndTheThreadSleepsWhenSuspended) {
  const std::string path = Movie("flat.mpg");
  ASSERT_EQ(player_->Open(path), 0);
  uint64_t start = platform_.now();
  ASSERT_EQ(player_->Play(), 0);
  SleepUntil(start, 100);
  player_->Close();
  EXPECT_FALSE(player_->opened());
  // Taken after Close(), so a single frame drawn in the following 300 ms would raise the count and
  // be noticed.
  const int shown = sink_.frames();
  platform_.clock().Sleep(300);
  EXPECT_EQ(sink_.frames(), shown);

  // Suspended, the thread shows nothing; resumed, it catches up with the clock.
  ASSERT_EQ(player_->Open(path), 0);
  player_->SuspendThread();
  start = platform_.now();
  ASSERT_EQ(player_->Play(), 0);
  SleepUntil(start, 150);
  EXPECT_EQ(sink_.frames(), shown);
  player_->ResumeThread();
  SleepUntil(start, 151);
  // 151 / 40 is frame 3. The clock of the movie went on while its thread was suspended, unlike in
  // a pause, where the position stands still.
  EXPECT_EQ(FrameAt(10, 10), 3);
  // A cleared run flag stops the pump the same way; the window gone (state 4) too.
  player_->SetRunFlag(0);
  SleepUntil(start, 250);
  // By the clock frame 250 / 40 = 6 would be due; the screen keeps 3 until the flag is set again,
  // and then goes straight to 6.
  EXPECT_EQ(FrameAt(10, 10), 3);
  player_->SetRunFlag(1);
  SleepUntil(start, 251);
  EXPECT_EQ(FrameAt(10, 10), 6);
  player_->SetAppState(4);
  SleepUntil(start, 330);
  // Frame 330 / 40 = 8 would be due, so the 6 shows that drawing has stopped.
  EXPECT_EQ(FrameAt(10, 10), 6);
  // Destroyed while playing (the fixture's TearDown).
}

// Two runs of the same movie with the same calls show the same frames at the same times and give
// the same sound, sample for sample.
TEST_F(MoviePlayerTest, RunsOnTheVirtualClockRepeatExactly) {
  test::TestMovieRecipe recipe = WithTone(330);
  recipe.grain = true;
  const std::string path = Movie("grain.mpg", recipe);
  // A run has its own platform, screen and player, so its clock starts at 0 and nothing is carried
  // over from the run before.
  auto run = [&] {
    std::vector<uint32_t> trace;
    HeadlessPlatform platform;
    CBuffer screen;
    EXPECT_EQ(screen.Create(CBuffer::kMemory, 720, 1280, nullptr), CBuffer::kOk);
    CMovieScreenSink sink(screen, [&](const platform::Rect& r) {
      // The sum starts from the time and takes in the pixels in order, so a frame that comes a
      // millisecond later or differs in one pixel changes it.
      uint32_t sum = static_cast<uint32_t>(platform.now());
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) sum = sum * 31 + screen.At(x, y);
      trace.push_back(sum);
    });
    CDirectShow player(platform, &sink, nullptr);
    EXPECT_EQ(player.Start(), 0);
    EXPECT_EQ(player.Open(path), 0);
    player.SetLoop(1);
    player.Play();
    std::vector<int16_t> sound(441 * 2);
    for (int slice = 0; slice < 100; ++slice) {
      std::fill(sound.begin(), sound.end(), int16_t{0});
      player.MixAudio(sound.data(), 441);
      for (int16_t v : sound) trace.push_back(static_cast<uint16_t>(v));
      // The pause falls at 300 ms, the resume at 400 and the seek at 600, with the movie of 400 ms
      // looping throughout, so the comparison covers these as well as plain play.
      if (slice == 30) player.Pause();
      if (slice == 40) player.Resume();
      if (slice == 60) player.Seek(123);
      platform.clock().Sleep(10);
    }
    return trace;
  };
  const auto first = run();
  // The sound makes up 88200 of the entries. The 20 beyond them are frames: about 900 ms of play
  // at 40 ms a frame give some 22, so a run without pictures would not pass.
  EXPECT_GT(first.size(), 100u * 441 * 2 + 20);
  EXPECT_EQ(first, run());
}

// The same player on real threads and the real clock: no hang, no race.
class RealTimePlatform : public HeadlessPlatform {
 public:
  class RealClock : public platform::Clock {
   public:
    uint32_t TickCount() override { return TimeGetTime(); }
    uint32_t TimeGetTime() override {
      // The steady clock does not go back, but its start is arbitrary and the cast keeps 32 bits,
      // which wrap after about 49 days. Differences between two readings are what counts.
      return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count());
    }
    uint32_t TimerMinPeriod() override { return 1; }
    void BeginPeriod(uint32_t) override {}
    void EndPeriod(uint32_t) override {}
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  };
  platform::Threads& threads() override { return threads_; }
  platform::Clock& clock() override { return clock_; }

 private:
  platform::StdThreads threads_;
  RealClock clock_;
};

TEST(MoviePlayerRealTime, PlaysPausesAndClosesOnRealThreads) {
  test::TempDir dir;
  test::TestMovieRecipe recipe;
  recipe.colours = test::DistinctColours();
  recipe.tone_hz = 600;
  const std::string path = dir / "m.mpg";
  ASSERT_EQ(test::WriteTestMovie(path, recipe), "");
  RealTimePlatform platform;
  CBuffer screen;
  ASSERT_EQ(screen.Create(CBuffer::kMemory, 720, 1280, nullptr), CBuffer::kOk);
  CMovieScreenSink sink(screen);
  CDirectShow player(platform, &sink, nullptr);
  ASSERT_EQ(player.Start(), 0);
  ASSERT_EQ(player.Open(path), 0);
  ASSERT_EQ(player.Play(), 0);
  std::atomic<bool> done = false;
  // Plays the part of the mixer: it goes on pulling sound while the main thread pauses, resumes,
  // replays and closes the movie, so the player's own locking is put to use.
  std::thread mixer([&] {
    std::vector<int16_t> out(441 * 2);
    while (!done) {
      player.MixAudio(out.data(), 441);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(player.Pause(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(player.Resume(), 0);
  // Waits in steps of 5 ms for at least a second in all, far more than what is left of the 400 ms
  // movie, and gives up then.
  for (int i = 0; i < 200 && !player.Ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(player.Ended());
  // Half of the ten frames suffice, since a busy machine may skip some. The last one must be on
  // the screen all the same.
  EXPECT_GE(sink.frames(), 5);
  EXPECT_EQ(test::NearestColour(screen.At(5, 5), recipe.colours), 9);
  ASSERT_EQ(player.Play(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // Closed in the middle of play and before the mixer is told to stop, so MixAudio() also meets a
  // player that is closing. The mixer is joined before Stop() and before the player it refers to
  // is destroyed.
  player.Close();
  done = true;
  mixer.join();
  player.Stop();
}

}  // namespace
}  // namespace nem
