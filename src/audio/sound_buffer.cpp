/*
 * Drains a looping sample buffer into the mixer's accumulator and tells the streaming side which
 * positions went by. Crossing the middle, wrapping or stopping adds a bit to pending_ and signals
 * the event; the woken thread then collects the bits through TakeNotifications.
 */
#include "audio/sound_buffer.h"

#include <algorithm>

#include "audio/volume.h"

namespace nem::audio {

SoundBuffer::SoundBuffer(BufferFormat format)
    : format_(format),
      frames_(static_cast<size_t>(format.rate) * 2),
      samples_(frames_ * static_cast<size_t>(format.channels), 0) {}

void SoundBuffer::Clear() {
  std::fill(samples_.begin(), samples_.end(), int16_t{0});
}

uint32_t SoundBuffer::TakeNotifications() {
  const uint32_t bits = pending_;
  pending_ = 0;
  return bits;
}

void SoundBuffer::Notify(uint32_t bit) {
  // Bits are OR-ed together, so positions passed before the thread wakes are kept side by side.
  pending_ |= bit;
  if (notify_) notify_->Set();
}

void SoundBuffer::Play() {
  playing_ = true;
}

void SoundBuffer::Stop() {
  const bool was_playing = playing_;
  playing_ = false;
  if (was_playing) Notify(kAtStop);
}

void SoundBuffer::SetVolume(int volume) {
  volume_ = std::clamp(volume, kVolumeSilent, 0);
  gain_ = VolumeGain(volume_);
}

void SoundBuffer::MixInto(int32_t* acc, size_t frames) {
  const size_t ch = static_cast<size_t>(format_.channels);
  const size_t middle = half_frames();
  // A request that crosses a notification point is mixed in pieces. With 44,100 frames, the cursor
  // at 22,000 and 100 frames wanted, 50 are mixed, the middle is signalled, then the other 50
  // follow.
  while (frames > 0) {
    // Up to the next notification point (the middle or the wrap).
    const size_t limit = cursor_ < middle ? middle : frames_;
    const size_t n = std::min(frames, limit - cursor_);
    const int16_t* src = samples_.data() + cursor_ * ch;
    const size_t count = n * ch;
    if (gain_ == kUnityGain) {
      for (size_t i = 0; i < count; ++i) acc[i] += src[i];
    } else if (gain_ != 0) {
      const int32_t g = gain_;
      for (size_t i = 0; i < count; ++i) acc[i] += (src[i] * g) >> 15;
    }
    acc += count;
    frames -= n;
    cursor_ += n;
    if (cursor_ == middle) {
      Notify(kAtMiddle);
    } else if (cursor_ == frames_) {
      cursor_ = 0;
      Notify(kAtStart);
    }
  }
}

}  // namespace nem::audio
