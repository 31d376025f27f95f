// The desktop sound device without a usable driver (as under Xvfb or over SSH) fails with one
// line and leaves the program silent; with SDL's dummy driver it pulls the mixer.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace nem::platform::sdl {
namespace {

struct Counting : AudioSource {
  bool Mix(int16_t* out, size_t frames) override {
    for (size_t i = 0; i < frames * 2; ++i) out[i] = 0;
    calls.fetch_add(1);
    return true;
  }
  std::atomic<int> calls{0};
};

TEST(SdlAudio, NoDeviceMeansOneLineAndSilenceAndADummyDeviceIsPulled) {
  Counting source;
  {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudio audio;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(audio.Open(source));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no sound device"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    audio.Lock();  // still usable: changes need no device
    audio.Unlock();
    audio.Close();
  }
  {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(source));
    for (int i = 0; i < 200 && source.calls.load() < 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(source.calls.load(), 2);
    audio.Close();
    const int calls = source.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(source.calls.load(), calls);  // closed: never called again
  }
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace nem::platform::sdl
