/*
 * Mixes the sound of a run against virtual time. Both the device thread in Run and the outermost
 * Lock go through MixUntilNow, which asks the source for the frames the clock has passed and hands
 * them to Emit, the one place that counts, keeps and writes them. StartWav reserves the file
 * header; Finish brings the mix up to date, fills the header in and stops further mixing.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>
#include <cstring>

namespace nem::platform::headless {

namespace {
constexpr size_t kChunkFrames = 4410;  // at most 100 ms per call of the source
constexpr uint32_t kWavHeaderBytes = 44;

void PutLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The 44-byte header of a PCM WAV file of `data_bytes` bytes of 44,100 Hz 16-bit stereo.
void WavHeader(uint8_t* h, uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  PutLe(h + 4, 36 + data_bytes, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe(h + 16, 16, 4);
  PutLe(h + 20, 1, 2);  // PCM
  PutLe(h + 22, kAudioChannels, 2);
  PutLe(h + 24, kAudioRate, 4);
  PutLe(h + 28, kAudioRate * 4, 4);  // bytes a second
  PutLe(h + 32, 4, 2);               // bytes a frame
  PutLe(h + 34, 16, 2);              // bits
  std::memcpy(h + 36, "data", 4);
  PutLe(h + 40, data_bytes, 4);
}
}  // namespace

HeadlessAudio::HeadlessAudio(VirtualThreads& threads)
    : threads_(threads), lock_(threads.CreateLock()), wake_(threads.CreateEvent(false, false)) {}

HeadlessAudio::~HeadlessAudio() {
  Close();
  if (wav_) std::fclose(wav_);
}

bool HeadlessAudio::Open(AudioSource& source) {
  Lock();
  source_ = &source;
  idle_ = false;
  Unlock();
  if (!thread_) {
    closing_ = false;
    thread_ = threads_.StartThread([this] { Run(); }, 0x40000);
    if (!thread_) {
      std::fprintf(stderr, "nem: the headless sound device cannot start its thread; no sound\n");
      Lock();
      source_ = nullptr;
      Unlock();
      return false;
    }
  }
  return true;
}

void HeadlessAudio::Close() {
  if (!thread_) return;
  Lock();
  source_ = nullptr;
  // Must be set before the wake, as Run looks at it right after waiting. The join waits outside
  // the lock, since Run may still have to enter it.
  closing_ = true;
  Unlock();
  wake_->Set();
  thread_->Join();
  thread_.reset();
}

void HeadlessAudio::Lock() {
  lock_->Enter();
  if (++depth_ == 1) MixUntilNow();
}

void HeadlessAudio::Unlock() {
  if (depth_ == 0) return;
  if (--depth_ == 0 && source_ && idle_) {
    // Something may play now: the device polls the source again from this moment on.
    idle_ = false;
    wake_->Set();
  }
  lock_->Leave();
}

void HeadlessAudio::Run() {
  for (;;) {
    wake_->Wait(idle_ ? kInfinite : kSliceMs);
    if (closing_) return;
    lock_->Enter();
    // Entered by hand, not with Lock and Unlock: Unlock would clear the idle_ that Mix has just
    // set and wake this thread again, so it would never rest. The raised depth_ keeps a nested
    // Lock from mixing inside the mix.
    ++depth_;
    MixUntilNow();
    --depth_;
    lock_->Leave();
  }
}

void HeadlessAudio::MixUntilNow() {
  if (finished_) return;
  // Counted from the clock's start, not summed from slices, so rounding does not add up: 1 ms
  // gives 44 frames, 10 ms gives 441.
  const uint64_t target = threads_.now() * kAudioRate / 1000;
  while (mixed_ < target) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(target - mixed_, kChunkFrames));
    scratch_.resize(n * kAudioChannels);
    if (source_ && !idle_) {
      if (!source_->Mix(scratch_.data(), n)) idle_ = true;
    } else {
      std::fill(scratch_.begin(), scratch_.end(), int16_t{0});
    }
    Emit(scratch_.data(), n);
  }
}

void HeadlessAudio::Emit(const int16_t* samples, size_t frames) {
  mixed_ += frames;
  if (keep_) kept_.insert(kept_.end(), samples, samples + frames * kAudioChannels);
  if (!wav_ || write_failed_) return;
  // WAV data is little-endian, as the machines this runs on.
  if (std::fwrite(samples, sizeof(int16_t) * kAudioChannels, frames, wav_) != frames) write_failed_ = true;
}

Result<void> HeadlessAudio::StartWav(const std::string& path) {
  if (wav_) std::fclose(wav_);
  wav_ = std::fopen(path.c_str(), "wb");
  wav_path_ = path;
  if (!wav_) return Fail("cannot create " + path);
  uint8_t header[kWavHeaderBytes];
  WavHeader(header, 0);
  if (std::fwrite(header, 1, sizeof header, wav_) != sizeof header) write_failed_ = true;
  return {};
}

bool HeadlessAudio::Finish(std::string& error) {
  if (finished_) return true;
  Lock();
  finished_ = true;
  Unlock();
  if (!wav_) return true;
  const uint64_t data_bytes = mixed_ * kAudioChannels * sizeof(int16_t);
  // Both sizes in the header are 32 bits, and one is 36 larger than the data.
  bool ok = !write_failed_ && data_bytes <= 0xFFFFFFFFull - 36;
  if (ok) {
    uint8_t header[kWavHeaderBytes];
    WavHeader(header, static_cast<uint32_t>(data_bytes));
    ok = std::fseek(wav_, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, wav_) == sizeof header;
  }
  // fclose stands first so that the file is closed even after a failure; it also reports data that
  // could not be flushed.
  ok = std::fclose(wav_) == 0 && ok;
  wav_ = nullptr;
  if (!ok) error = "cannot write " + wav_path_;
  return ok;
}

}  // namespace nem::platform::headless
