// Deterministic threads on a virtual clock. Exactly one thread of the program runs at a time
// (it "holds the baton"). The main thread (the one that built the scheduler) runs the schedule:
// whenever it sleeps or waits, it hands the baton to the waiting thread that is due first — a
// thread whose wait is satisfied is due now, one with a time-out at its deadline; ties go in
// creation order — moves the clock to that time, and takes the baton back once that thread waits
// again or ends. Other threads only ever get the baton from the main thread and give it back to
// it. The order of everything is then a function of the program and its input alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/platform.h"

namespace nem::platform::headless {

class VirtualThreads : public Threads {
 public:
  // `on_advance` runs on the main thread each time the clock moves forward, with the new time,
  // before any thread runs at that time.
  explicit VirtualThreads(std::function<void(uint64_t)> on_advance);
  ~VirtualThreads() override;
  VirtualThreads(const VirtualThreads&) = delete;
  VirtualThreads& operator=(const VirtualThreads&) = delete;

  std::unique_ptr<Event> CreateEvent(bool manual_reset, bool initially_set) override;
  std::unique_ptr<Lock> CreateLock() override;
  std::unique_ptr<Thread> StartThread(std::function<void()> body, size_t stack_bytes) override;
  // 1 for the main thread, then 2, 3, ... in creation order.
  uint64_t CurrentThreadId() override;
  void SleepThread(uint32_t ms) override;

  // Clock::Sleep: on the main thread runs the schedule up to now + ms; on another thread it is
  // a SleepThread.
  void Sleep(uint32_t ms);
  uint64_t now() const;
  bool OnMainThread() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace nem::platform::headless
