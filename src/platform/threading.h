// Thread and lock wrappers shared by every part of the program that runs a thread or shares data
// between threads. They sit on top of platform::Threads, so they behave the same on the desktop
// and on the headless platform (where the waits run on the virtual clock).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/platform.h"

namespace nem {

class ICriticalSection {
 public:
  virtual ~ICriticalSection() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual bool IsOwner() = 0;
};

// A recursive lock that remembers its owning thread and how often it was entered.
class CCriticalSection : public ICriticalSection {
 public:
  static constexpr uint64_t kNoOwner = ~uint64_t{0};

  explicit CCriticalSection(platform::Threads& threads);
  // Leaves the lock as many times as it was entered by the destroying thread.
  ~CCriticalSection() override;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Lock() override;
  // Does nothing when the lock is not entered, or when the caller is not its owner (leaving a
  // lock another thread holds would break that thread's exclusion).
  void Unlock() override;
  bool IsOwner() override;

  uint64_t owner() const { return owner_; }
  uint32_t count() const { return count_; }

 private:
  platform::Threads& threads_;
  std::unique_ptr<platform::Lock> lock_;
  uint64_t owner_ = kNoOwner;
  uint32_t count_ = 0;
};

class IThread {
 public:
  virtual ~IThread() = default;
  virtual int Start() = 0;
  virtual void Stop() = 0;
  virtual void Run() = 0;
};

// A thread with a manual-reset stop event. The derived class supplies Run, which ends when it
// sees the stop event signalled (typically by waiting on it with a time-out).
class CThread : public IThread {
 public:
  static constexpr size_t kStackBytes = 0x200000;

  explicit CThread(platform::Threads& threads);
  // Stops the thread if it still runs.
  ~CThread() override;
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Creates the stop event (not signalled) and starts Run on a 2 MiB stack: 0 ok, 1 failure.
  int Start() override;
  // Signals the stop event, waits for the thread without a time-out and drops both handles.
  void Stop() override;

  bool running() const { return thread_ != nullptr; }
  // Waits on the stop event; true when it is signalled (the body should end).
  bool WaitStop(uint32_t timeout_ms) { return stop_ && stop_->Wait(timeout_ms); }
  bool StopRequested() { return stop_ && stop_->Wait(0); }
  platform::Event* stop_event() { return stop_.get(); }
  uint64_t thread_id() const { return thread_id_; }
  CCriticalSection& section() { return section_; }
  platform::Threads& threads() { return threads_; }

 private:
  platform::Threads& threads_;
  std::unique_ptr<platform::Thread> thread_;
  std::unique_ptr<platform::Event> stop_;
  uint64_t thread_id_ = 0;
  CCriticalSection section_;
};

}  // namespace nem
