// Mixes the channels' ring buffers into the device's 44,100 Hz 16-bit stereo stream. Buffers of
// 44,100 Hz are added as they are (a mono buffer to both sides alike). All 22,050 Hz buffers are
// first summed at their own rate and the sum is then converted once by libswresample's
// resampler (its integer path, so the output is the same on every processor), with a fixed
// latency of a few milliseconds. Buffers that do not play cost nothing; with nothing playing
// and the resampler drained, Mix reports silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/sound_buffer.h"
#include "platform/audio.h"

struct SwrContext;

namespace nem {
class CDirectShow;
}

namespace nem::audio {

class Mixer : public platform::AudioSource {
 public:
  Mixer();
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // The buffers mixed (not owned); set before the device is opened.
  void AddBuffer(SoundBuffer* buffer) { buffers_.push_back(buffer); }
  // The movie whose sound is added to the mix (not owned; null for none). Set under the device's
  // lock.
  void SetMovie(CDirectShow* movie) { movie_ = movie; }
  bool Mix(int16_t* out, size_t frames) override;

 private:
  // Resamples `in_frames` frames of the 22,050 Hz sum into the output FIFO.
  void Resample(size_t in_frames);

  std::vector<SoundBuffer*> buffers_;
  CDirectShow* movie_ = nullptr;
  SwrContext* swr_ = nullptr;
  uint64_t out_total_ = 0;          // output frames mixed so far
  std::vector<int32_t> acc_;        // 44,100 Hz stereo sum
  std::vector<int32_t> mono_;       // 44,100 Hz mono sum
  std::vector<int32_t> low_;        // 22,050 Hz stereo sum
  std::vector<int16_t> low16_;      // the same, clipped, the resampler's input
  std::vector<int16_t> fifo_;       // resampled stereo frames not yet mixed
  std::vector<int16_t> converted_;  // one call's resampler output
  uint64_t low_quiet_frames_ = 0;   // output frames since the 22,050 Hz sum was last non-silent
};

}  // namespace nem::audio
