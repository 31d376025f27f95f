// platform::Threads on real OS threads, condition variables and recursive mutexes: the desktop
// program's threads (also usable by tests that want real concurrency).
#pragma once

#include "platform/platform.h"

namespace nem::platform {

class StdThreads : public Threads {
 public:
  std::unique_ptr<Event> CreateEvent(bool manual_reset, bool initially_set) override;
  std::unique_ptr<Lock> CreateLock() override;
  std::unique_ptr<Thread> StartThread(std::function<void()> body, size_t stack_bytes) override;
  uint64_t CurrentThreadId() override;
  void SleepThread(uint32_t ms) override;
};

}  // namespace nem::platform
