// The headless sound device: one more thread on the virtual clock. While something plays it
// wakes every 10 ms of virtual time and mixes the frames of the time that passed; while nothing
// plays it sleeps until the next change. Every lock of the device first brings the mix up to the
// present, so a change takes effect at the very virtual time it is made. The output is silence
// wherever nothing played, is as long as the run, and can be written to a WAV file (44,100 Hz,
// 16-bit stereo) and kept in memory. Like everything on the virtual clock, it is deterministic.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/virtual_threads.h"
#include "platform/result.h"

namespace nem::platform::headless {

class HeadlessAudio : public Audio {
 public:
  static constexpr uint32_t kSliceMs = 10;

  explicit HeadlessAudio(VirtualThreads& threads);
  ~HeadlessAudio() override;
  HeadlessAudio(const HeadlessAudio&) = delete;
  HeadlessAudio& operator=(const HeadlessAudio&) = delete;

  bool Open(AudioSource& source) override;
  void Close() override;
  void Lock() override;
  void Unlock() override;

  // Writes the output to `path` as it is mixed (the sizes are filled in by Finish).
  Result<void> StartWav(const std::string& path);
  void KeepSamples(bool keep) { keep_ = keep; }
  // Brings the output up to the present and completes the WAV file; false with `error` when it
  // could not be written. Later calls do nothing.
  bool Finish(std::string& error);
  // The samples kept so far (left, right interleaved).
  const std::vector<int16_t>& samples() const { return kept_; }
  uint64_t frames() const { return mixed_; }

 private:
  void Run();
  // Mixes (or fills with silence) up to the current virtual time; the device lock is held.
  void MixUntilNow();
  void Emit(const int16_t* samples, size_t frames);

  VirtualThreads& threads_;
  std::unique_ptr<platform::Lock> lock_;
  std::unique_ptr<Event> wake_;
  std::unique_ptr<Thread> thread_;
  AudioSource* source_ = nullptr;
  uint32_t depth_ = 0;  // how often the lock's owner entered it
  bool idle_ = true;    // the source said nothing plays: the device waits for a change
  bool closing_ = false;
  uint64_t mixed_ = 0;  // frames written since the clock's start
  std::vector<int16_t> scratch_;
  bool keep_ = false;
  std::vector<int16_t> kept_;
  std::FILE* wav_ = nullptr;
  std::string wav_path_;
  bool write_failed_ = false;
  bool finished_ = false;
};

}  // namespace nem::platform::headless
