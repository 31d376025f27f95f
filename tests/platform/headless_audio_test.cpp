// The headless sound device: it mixes on the virtual clock, a change takes effect at the virtual
// time it is made, it sleeps while nothing plays, and the WAV file holds exactly the run.
#include "platform/headless/headless_audio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "support/headless_test.h"

namespace nem::platform::headless {
namespace {

// Plays a constant level while `on`, counting the calls.
struct Level : AudioSource {
  bool Mix(int16_t* out, size_t frames) override {
    ++calls;
    for (size_t i = 0; i < frames * 2; ++i) out[i] = on ? level : 0;
    return on;
  }
  bool on = false;
  int16_t level = 1000;
  int calls = 0;
};

TEST(HeadlessAudio, ChangesTakeEffectAtTheirVirtualTimeAndTheFileHoldsTheRun) {
  test::TempDir dir;
  HeadlessOptions options;
  options.keep_audio = true;
  options.audio_path = dir / "out.wav";
  HeadlessPlatform platform(options);
  Level source;
  ASSERT_TRUE(platform.audio().Open(source));
  platform.clock().Sleep(105);
  const int idle_calls = source.calls;
  platform.clock().Sleep(1000);
  EXPECT_EQ(source.calls, idle_calls);  // nothing plays: the device is not polling
  {
    AudioLock lock(platform.audio());
    source.on = true;  // at 1105 ms
  }
  platform.clock().Sleep(203);
  {
    AudioLock lock(platform.audio());
    source.on = false;  // at 1308 ms
  }
  platform.clock().Sleep(692);
  platform.audio().Close();
  platform.clock().Sleep(500);
  platform.Finish();
  EXPECT_TRUE(platform.failures().empty());

  const std::vector<int16_t> samples = platform.audio_samples();
  ASSERT_EQ(samples.size(), 2500u * 441 / 10 * 2);
  for (size_t frame = 0; frame < samples.size() / 2; ++frame) {
    const bool loud = frame >= 1105 * 441 / 10 && frame < 1308 * 441 / 10;
    ASSERT_EQ(samples[2 * frame], loud ? 1000 : 0) << frame;
  }
  const std::string file = test::ReadFile(dir / "out.wav");
  ASSERT_EQ(file.size(), 44 + samples.size() * 2);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(file.substr(36, 4), "data");
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(file.data() + 40), samples.size() * 2);
  EXPECT_EQ(std::memcmp(file.data() + 44, samples.data(), samples.size() * 2), 0);
}

}  // namespace
}  // namespace nem::platform::headless
