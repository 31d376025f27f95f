/*
 * Streams one sound through a buffer whose halves are refilled in turn. The thread sleeps on
 * wake_, takes the notification bits under the device lock, and calls Refill for the half that has
 * just played out. Prepare must come before the refills, and Reset after WaitStopped has seen the
 * stop. The channel's own lock covers the decoder, the name and the end state, which Refill shares
 * with the callers.
 */
#include "audio/sound_channel.h"

#include <cstring>

#include "audio/volume.h"

namespace nem::audio {

namespace {
constexpr size_t kThreadStack = 0x200000;

class Guard {
 public:
  explicit Guard(platform::Lock& lock) : lock_(lock) { lock_.Enter(); }
  ~Guard() { lock_.Leave(); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  platform::Lock& lock_;
};
}  // namespace

SoundChannel::SoundChannel(int number, BufferFormat format, platform::Platform& platform, SoundReport report)
    : number_(number),
      platform_(platform),
      buffer_(format),
      decoder_(platform.files(), std::move(report)),
      lock_(platform.threads().CreateLock()),
      wake_(platform.threads().CreateEvent(false, false)),
      stopped_(platform.threads().CreateEvent(false, false)) {}

SoundChannel::~SoundChannel() {
  Destroy();
}

bool SoundChannel::Create() {
  if (thread_) return true;
  exit_ = false;
  {
    platform::AudioLock device(platform_.audio());
    buffer_.SetNotify(wake_.get());
  }
  thread_ = platform_.threads().StartThread([this] { Run(); }, kThreadStack);
  return thread_ != nullptr;
}

void SoundChannel::Destroy() {
  if (!thread_) return;
  // exit_ is set before the wake, so the thread finds it on waking. The device lock is taken only
  // after the join: Run takes it too, and holding it here could leave both waiting for each other.
  exit_ = true;
  wake_->Set();
  thread_->Join();
  thread_.reset();
  platform::AudioLock device(platform_.audio());
  buffer_.SetNotify(nullptr);
}

void SoundChannel::Run() {
  for (;;) {
    wake_->Wait(platform::kInfinite);
    if (exit_) return;
    uint32_t bits;
    {
      platform::AudioLock device(platform_.audio());
      bits = buffer_.TakeNotifications();
    }
    // At the start of the buffer the second half has just played out; at the middle the first.
    if (bits & SoundBuffer::kAtMiddle) Refill(0);
    if (bits & SoundBuffer::kAtStart) Refill(1);
    // Signalled last, so the refills of this round are over before a waiter in WaitStopped goes on
    // to empty the buffer.
    if (bits & SoundBuffer::kAtStop) stopped_->Set();
  }
}

void SoundChannel::Prepare(std::string name, bool loop, bool music_loop_point) {
  Guard guard(*lock_);
  name_ = std::move(name);
  loop_ = loop;
  music_loop_point_ = music_loop_point;
  end_half_ = -1;
  stop_requested_ = false;
  // A signal left from an earlier stop would let the next WaitStopped return at once.
  stopped_->Reset();
}

void SoundChannel::Refill(int half) {
  Guard guard(*lock_);
  if (name_.empty()) return;
  // If half 0 came up short, end_half_ is 0 and half 1 is filled with silence; the next call for
  // half 0 means that the last samples have been heard.
  if (end_half_ == half) {
    // The half holding the end has played: report it once.
    if (!stop_requested_) {
      stop_requested_ = true;
      {
        platform::AudioLock device(platform_.audio());
        // This half is not refilled and the buffer keeps looping, so its old samples would be
        // heard again without the silence.
        buffer_.SetVolume(kVolumeSilent);
      }
      platform_.log().Record("sound",
                             {platform::LogField::Num("ch", number_), platform::LogField::Text("op", "end"),
                              platform::LogField::Text("name", name_)});
      platform::Message m;
      m.type = platform::MsgType::kUser;
      m.code = kSoundEndedMessage;
      m.value = number_;
      platform_.PostMessage(std::move(m));
    }
    return;
  }
  auto* out = reinterpret_cast<uint8_t*>(buffer_.Half(half));
  const size_t want = buffer_.half_bytes();
  size_t got = decoder_.ReadPcm(out, want, loop_ && music_loop_point_);
  // A sound shorter than a half needs several rounds: 0.4 seconds of sound fills a one-second half
  // as 0.4, 0.4 and 0.2.
  while (got < want && loop_) {
    // A looping sound goes on from its loop point (the start unless the music names one).
    if (!decoder_.Seek(music_loop_point_ ? decoder_.loop_start() : 0)) break;
    const size_t more = decoder_.ReadPcm(out + got, want - got, music_loop_point_);
    if (more == 0) break;  // nothing to loop over
    got += more;
  }
  if (got < want) {
    std::memset(out + got, 0, want - got);
    if (end_half_ < 0) end_half_ = half;  // recorded once, by the first short refill
  }
}

void SoundChannel::SetLooping(bool loop) {
  Guard guard(*lock_);
  loop_ = loop;
}

void SoundChannel::MarkStopRequested() {
  Guard guard(*lock_);
  if (!name_.empty()) stop_requested_ = true;
}

void SoundChannel::Reset() {
  Guard guard(*lock_);
  buffer_.Clear();
  buffer_.SetPosition(0);
  end_half_ = -1;
  decoder_.Close();
  name_.clear();
  stop_requested_ = false;
}

}  // namespace nem::audio
