#include "audio/mixer.h"

#include <algorithm>
#include <cstdio>

#include "audio/movie_player.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace nem::audio {

namespace {
constexpr int kOutRate = platform::kAudioRate;
constexpr int kLowRate = kOutRate / 2;
// Silence held in the FIFO from the start, more than the resampler's own delay, so the FIFO
// never runs dry: every output frame of the low-rate sum is late by the same amount.
constexpr size_t kFifoPrefill = 128;
// After this many output frames of silent input the resampler has nothing left to give.
constexpr uint64_t kDrainFrames = 256;

int16_t Clip(int32_t v) {
  return static_cast<int16_t>(std::clamp(v, int32_t{-32768}, int32_t{32767}));
}
}  // namespace

Mixer::Mixer() {
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &stereo, AV_SAMPLE_FMT_S16, kLowRate,
                          0, nullptr) < 0 ||
      swr_init(swr_) < 0) {
    std::fprintf(stderr, "nem: the resampler cannot start; 22,050 Hz sound stays silent\n");
    swr_free(&swr_);
  }
  fifo_.assign(kFifoPrefill * 2, 0);
}

Mixer::~Mixer() {
  swr_free(&swr_);
}

void Mixer::Resample(size_t in_frames) {
  low16_.resize(in_frames * 2);
  for (size_t i = 0; i < in_frames * 2; ++i) low16_[i] = Clip(low_[i]);
  const int capacity = static_cast<int>(in_frames * 2 + 64);
  converted_.resize(static_cast<size_t>(capacity) * 2);
  auto* out = reinterpret_cast<uint8_t*>(converted_.data());
  const auto* in = reinterpret_cast<const uint8_t*>(low16_.data());
  const int got = swr_ ? swr_convert(swr_, &out, capacity, &in, static_cast<int>(in_frames)) : 0;
  if (got > 0) fifo_.insert(fifo_.end(), converted_.begin(), converted_.begin() + got * 2);
}

bool Mixer::Mix(int16_t* out, size_t frames) {
  // The 22,050 Hz frames that belong to these output frames (two output frames each).
  const size_t low_frames = static_cast<size_t>((out_total_ + frames) / 2 - out_total_ / 2);
  out_total_ += frames;

  // Nothing plays and the resampler is drained: silence, at no cost per channel.
  const bool none =
      std::none_of(buffers_.begin(), buffers_.end(), [](SoundBuffer* b) { return b->playing(); });
  if (none && low_quiet_frames_ > kDrainFrames) {
    low_quiet_frames_ += frames;
    // A movie's sound alone is added to silence.
    acc_.assign(frames * 2, 0);
    const bool movie = movie_ && movie_->MixAudio(acc_.data(), frames) > 0;
    for (size_t i = 0; i < frames * 2; ++i) out[i] = movie ? Clip(acc_[i]) : int16_t{0};
    return movie;
  }

  bool any = false, any_low = false, any_mono = false;
  for (SoundBuffer* b : buffers_) {
    if (!b->playing()) continue;
    if (b->format().rate == kLowRate) {
      if (!any_low) low_.assign(low_frames * 2, 0);
      any_low = true;
      b->MixInto(low_.data(), low_frames);
    } else if (b->format().channels == 1) {
      if (!any_mono) mono_.assign(frames, 0);
      any_mono = true;
      b->MixInto(mono_.data(), frames);
    } else {
      if (!any) acc_.assign(frames * 2, 0);
      any = true;
      b->MixInto(acc_.data(), frames);
    }
  }
  if (!any) acc_.assign(frames * 2, 0);
  if (any_mono) {
    for (size_t i = 0; i < frames; ++i) {
      acc_[2 * i] += mono_[i];
      acc_[2 * i + 1] += mono_[i];
    }
  }

  // The low-rate sum runs through the resampler while it sounds and until its tail is out.
  if (any_low) {
    low_quiet_frames_ = 0;
  } else {
    low_quiet_frames_ += frames;
  }
  const bool low_running = any_low || low_quiet_frames_ <= kDrainFrames + frames;
  if (low_running) {
    if (!any_low) low_.assign(low_frames * 2, 0);
    Resample(low_frames);
    const size_t take = std::min(frames, fifo_.size() / 2);
    for (size_t i = 0; i < take * 2; ++i) acc_[i] += fifo_[i];
    fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<ptrdiff_t>(take * 2));
  }

  const bool movie = movie_ && movie_->MixAudio(acc_.data(), frames) > 0;
  for (size_t i = 0; i < frames * 2; ++i) out[i] = Clip(acc_[i]);
  return any || any_low || any_mono || low_running || movie;
}

}  // namespace nem::audio
