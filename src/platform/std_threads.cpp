/*
 * Builds events, a recursive lock and threads on the standard library, with StdThreads as the
 * factory that hands them out behind the platform interfaces. The event and the lock share one
 * pattern: a plain mutex guards a little state, and a condition variable lets callers sleep until
 * that state admits them. Thread ids and thread creation come from native_thread.h.
 */
#include "platform/std_threads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/native_thread.h"

namespace nem::platform {
namespace {

class StdEvent : public Event {
 public:
  StdEvent(bool manual_reset, bool initially_set) : manual_reset_(manual_reset), set_(initially_set) {}

  void Set() override {
    {
      std::lock_guard lock(mutex_);
      set_ = true;
    }
    if (manual_reset_) {
      cv_.notify_all();
    } else {
      cv_.notify_one();
    }
  }

  void Reset() override {
    std::lock_guard lock(mutex_);
    set_ = false;
  }

  bool Wait(uint32_t timeout_ms) override {
    std::unique_lock lock(mutex_);
    // The flag carries the signal, not the notification: a Set that comes before the wait is not
    // lost, and a spurious wake-up goes back to sleep.
    auto ready = [this] { return set_; };
    if (timeout_ms == kInfinite) {
      cv_.wait(lock, ready);
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready)) {
      return false;
    }
    // Still under the mutex, so two waiters cannot both take one signal. Two Sets with no wait
    // between them count as one.
    if (!manual_reset_) set_ = false;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  const bool manual_reset_;
  bool set_;
};

// Recursive; a Leave by a thread that does not hold the lock is ignored.
class StdLock : public Lock {
 public:
  void Enter() override {
    const uint64_t self = NativeThreadId();
    std::unique_lock lock(mutex_);
    if (owner_ == self) {
      ++count_;
      return;
    }
    // The wait releases mutex_, which guards only the bookkeeping, so the owner can get into Leave
    // and bring count_ to 0.
    cv_.wait(lock, [this] { return count_ == 0; });
    owner_ = self;
    count_ = 1;
  }

  void Leave() override {
    std::unique_lock lock(mutex_);
    if (count_ == 0 || owner_ != NativeThreadId()) return;
    if (--count_ == 0) {
      owner_ = 0;
      lock.unlock();
      cv_.notify_one();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  uint64_t owner_ = 0;
  uint32_t count_ = 0;
};

class StdThread : public Thread {
 public:
  explicit StdThread(std::unique_ptr<NativeThread> native) : native_(std::move(native)) {}
  void Join() override { native_->Join(); }

 private:
  std::unique_ptr<NativeThread> native_;
};

}  // namespace

std::unique_ptr<Event> StdThreads::CreateEvent(bool manual_reset, bool initially_set) {
  return std::make_unique<StdEvent>(manual_reset, initially_set);
}

std::unique_ptr<Lock> StdThreads::CreateLock() {
  return std::make_unique<StdLock>();
}

std::unique_ptr<Thread> StdThreads::StartThread(std::function<void()> body, size_t stack_bytes) {
  auto native = NativeThread::Start(std::move(body), stack_bytes);
  // CThread::Start turns this null into its result 1.
  if (!native) return nullptr;
  return std::make_unique<StdThread>(std::move(native));
}

uint64_t StdThreads::CurrentThreadId() {
  return NativeThreadId();
}

void StdThreads::SleepThread(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace nem::platform
