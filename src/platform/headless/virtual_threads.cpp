/*
 * Blocking calls become moves of a baton, the `running` id, which real native threads pass among
 * themselves under one mutex. Events, locks, joins and sleeps all end in State. There the main
 * thread goes through MainWait, which picks a thread, sets the clock and wakes it, while another
 * thread goes through ThreadWait, which leaves its condition and deadline in its Record and wakes
 * the main thread. Conditions and their acquire steps run with the mutex held, so a successful
 * wait takes the event or lock in the same step. The constructor registers its caller as the main
 * thread, so it must run there.
 */
#include "platform/headless/virtual_threads.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/native_thread.h"

namespace nem::platform::headless {

namespace {
// The largest time, so a deadline of kNever loses every comparison in PickNext and such a thread
// runs only once its condition holds.
constexpr uint64_t kNever = ~uint64_t{0};
constexpr uint64_t kMainId = 1;

// What the scheduler knows of one thread. Records are added but not removed while the state lives,
// and each sits in its own allocation, so the plain pointers to them stay valid as the vector
// grows.
struct Record {
  uint64_t id = 0;
  std::condition_variable cv;
  bool waiting = false;
  uint64_t deadline = kNever;
  std::function<bool()> ready;  // the wait's condition, read under the state's mutex
  bool finished = false;
  // Null for the main thread, and for another thread until StartThread has stored its handle.
  std::unique_ptr<NativeThread> native;
};

// Reached when the main thread waits without a time limit and PickNext finds nobody: no deadline
// and no other thread is left that could change the condition.
[[noreturn]] void Deadlock(const char* what) {
  std::fprintf(stderr, "nem headless: deadlock: the main thread %s and no other thread can run\n", what);
  std::abort();
}
}  // namespace

// Shared with the program's threads, so a thread left waiting when the scheduler goes away
// still has valid state to block on.
struct VirtualThreads::State {
  std::mutex mutex;
  std::vector<std::unique_ptr<Record>> records;  // [0] is the main thread
  // A thread's entry is erased when it ends, so a later thread given the same native id cannot be
  // taken for the finished one.
  std::unordered_map<uint64_t, Record*> by_native;
  // Each wait on a condition variable tests this id, so a spurious wake-up does not let a thread
  // run out of turn.
  uint64_t running = kMainId;
  uint64_t now = 0;
  std::function<void(uint64_t)> on_advance;

  Record& main() { return *records[0]; }

  // Call with the mutex held. A thread without a Record has no condition variable to park on,
  // hence the abort.
  Record* Current() {
    auto it = by_native.find(NativeThreadId());
    if (it == by_native.end()) {
      std::fprintf(stderr, "nem headless: a thread the platform did not start waits on it\n");
      std::abort();
    }
    return it->second;
  }

  void AdvanceTo(uint64_t time, std::unique_lock<std::mutex>& lock) {
    // The clock does not go back, and a thread due now is run without a callback.
    if (time <= now) return;
    now = time;
    if (on_advance) {
      // The callback may call now() or another method that locks this mutex, which would hang if
      // it were still held here.
      lock.unlock();  // the main thread holds the baton: nobody else runs meanwhile
      on_advance(time);
      lock.lock();
    }
  }

  // The waiting thread that is due first at or before `target`, or null.
  Record* PickNext(uint64_t target, uint64_t& when) {
    Record* best = nullptr;
    uint64_t best_time = kNever;
    for (size_t i = 1; i < records.size(); ++i) {
      Record* r = records[i].get();
      if (!r->waiting || r->finished) continue;
      // A met condition beats a later deadline: at now = 100 it is due at 100, while a sleeper
      // with deadline 120 is due at 120.
      const uint64_t due = (r->ready && r->ready()) ? now : r->deadline;
      // Strictly less keeps the earlier record on a tie; with <= the thread created last would
      // win.
      if (due < best_time) {
        best = r;
        best_time = due;
      }
    }
    if (!best || best_time > target) return nullptr;
    when = best_time;
    return best;
  }

  // The main thread waits for `ready` (null: never) until `target`: runs the schedule meanwhile.
  // Returns whether `ready` held; `stuck` reports an endless wait that nothing can end.
  bool MainWait(const std::function<bool()>& ready, const std::function<void()>& acquire, uint64_t target,
                bool* stuck) {
    std::unique_lock lock(mutex);
    for (;;) {
      // Tested before every pick, so the main thread goes on as soon as one thread has met its
      // condition, even if others are due at the same time.
      if (ready && ready()) {
        if (acquire) acquire();
        return true;
      }
      uint64_t when = 0;
      Record* next = PickNext(target, when);
      if (!next) {
        if (target == kNever) {
          if (stuck) *stuck = true;
          return false;
        }
        // Nobody is due by the target, so the clock jumps straight to it. The condition is tested
        // once more because the callback may have met it.
        AdvanceTo(target, lock);
        const bool ok = ready && ready();
        if (ok && acquire) acquire();
        return ok;
      }
      // The clock moves before `running` changes: AdvanceTo releases the mutex, and a thread
      // already named in `running` could start while the callback is still at work.
      AdvanceTo(when, lock);
      running = next->id;
      next->cv.notify_one();
      Record& self = main();
      self.cv.wait(lock, [&] { return running == kMainId; });
    }
  }

  // Another thread waits: the baton goes back to the main thread until this one is picked.
  bool ThreadWait(Record& self, std::function<bool()> ready, const std::function<void()>& acquire,
                  uint64_t deadline, std::unique_lock<std::mutex>& lock) {
    // PickNext reads these fields on the main thread, so they must be complete before the baton is
    // handed over.
    self.waiting = true;
    self.ready = std::move(ready);
    self.deadline = deadline;
    running = kMainId;
    main().cv.notify_one();
    self.cv.wait(lock, [&] { return running == self.id; });
    self.waiting = false;
    // Why the thread was picked is not recorded. Testing again means that a thread picked for its
    // deadline still returns true if the callback met the condition at that very time.
    const bool ok = self.ready && self.ready();
    if (ok && acquire) acquire();
    // The closure may point into an event or lock that does not outlive the wait, so it is
    // dropped.
    self.ready = nullptr;
    self.deadline = kNever;
    return ok;
  }

  // Any thread: wait for `ready` with a time-out (kInfinite: none).
  bool Wait(std::function<bool()> ready, std::function<void()> acquire, uint32_t timeout_ms,
            const char* what) {
    std::unique_lock lock(mutex);
    if (ready && ready()) {
      if (acquire) acquire();
      return true;
    }
    if (timeout_ms == 0 && ready) return false;  // a poll never gives up the baton
    const uint64_t target = timeout_ms == kInfinite ? kNever : now + timeout_ms;
    Record* self = Current();
    if (self->id == kMainId) {
      // MainWait locks the mutex itself and std::mutex is not recursive. Nothing changes in the
      // gap, as the caller still holds the baton.
      lock.unlock();
      bool stuck = false;
      const bool ok = MainWait(ready, acquire, target, &stuck);
      if (stuck && what) Deadlock(what);
      return ok;
    }
    return ThreadWait(*self, std::move(ready), acquire, target, lock);
  }
};

namespace {

// Set only marks the event and switches to nobody; a waiter runs when the main thread next waits
// and PickNext finds its condition true.
class VirtualEvent : public Event {
 public:
  VirtualEvent(std::shared_ptr<VirtualThreads::State> state, bool manual_reset, bool initially_set)
      : state_(std::move(state)), manual_reset_(manual_reset), set_(initially_set) {}

  void Set() override {
    std::lock_guard lock(state_->mutex);
    set_ = true;
  }
  void Reset() override {
    std::lock_guard lock(state_->mutex);
    set_ = false;
  }
  bool Wait(uint32_t timeout_ms) override {
    std::function<void()> consume;
    // Clearing happens in the same locked step as the successful test, so one Set releases one
    // waiter: of two waiting threads, the second finds set_ false again and stays parked.
    if (!manual_reset_) consume = [this] { set_ = false; };
    // An endless wait on an event nobody can set gives up (false) instead of hanging.
    const bool ok = state_->Wait([this] { return set_; }, consume, timeout_ms, nullptr);
    return ok;
  }

 private:
  std::shared_ptr<VirtualThreads::State> state_;
  const bool manual_reset_;
  bool set_;
};

// A recursive lock: an owner that enters twice must leave twice. owner_ has a meaning only while
// count_ is above 0.
class VirtualLock : public Lock {
 public:
  explicit VirtualLock(std::shared_ptr<VirtualThreads::State> state) : state_(std::move(state)) {}

  void Enter() override {
    uint64_t self;
    {
      std::lock_guard lock(state_->mutex);
      self = state_->Current()->id;
      // Re-entry has to be settled here, since the wait below needs count_ to be 0, which a thread
      // waiting on itself would never see.
      if (count_ == 0 || owner_ == self) {
        owner_ = self;
        ++count_;
        return;
      }
    }
    state_->Wait([this] { return count_ == 0; },
                 [this, self] {
                   owner_ = self;
                   count_ = 1;
                 },
                 kInfinite, "enters a lock that another thread holds");
  }

  void Leave() override {
    std::lock_guard lock(state_->mutex);
    // A Leave by a thread that is not the owner, or on a free lock, is ignored.
    if (count_ == 0 || owner_ != state_->Current()->id) return;
    if (--count_ == 0) owner_ = 0;
  }

 private:
  std::shared_ptr<VirtualThreads::State> state_;
  uint64_t owner_ = 0;
  uint32_t count_ = 0;
};

class VirtualThread : public Thread {
 public:
  VirtualThread(std::shared_ptr<VirtualThreads::State> state, Record* record)
      : state_(std::move(state)), record_(record) {}
  // Dropping the handle blocks like Join and lets other threads run meanwhile.
  ~VirtualThread() override { Join(); }

  void Join() override {
    if (joined_) return;
    // The virtual wait comes first because it gives up the baton. A native join alone would keep
    // it, and the thread joined could never finish.
    state_->Wait([this] { return record_->finished; }, nullptr, kInfinite, "joins a thread that never ends");
    record_->native->Join();
    joined_ = true;
  }

 private:
  std::shared_ptr<VirtualThreads::State> state_;
  Record* record_;
  bool joined_ = false;
};

}  // namespace

VirtualThreads::VirtualThreads(std::function<void(uint64_t)> on_advance) : state_(std::make_shared<State>()) {
  state_->on_advance = std::move(on_advance);
  auto main = std::make_unique<Record>();
  main->id = kMainId;
  state_->by_native[NativeThreadId()] = main.get();
  // Index 0 is relied on by main() and by PickNext, which starts at 1.
  state_->records.push_back(std::move(main));
}

VirtualThreads::~VirtualThreads() {
  std::lock_guard lock(state_->mutex);
  // Thread handles and parked threads can keep the state alive after the scheduler, so the
  // callback is dropped here.
  state_->on_advance = nullptr;
  // Threads nobody joined stay blocked forever; they keep the state alive and are not joined.
  for (auto& r : state_->records) {
    if (r->native && !r->finished) r->native.release();
  }
}

std::unique_ptr<Event> VirtualThreads::CreateEvent(bool manual_reset, bool initially_set) {
  return std::make_unique<VirtualEvent>(state_, manual_reset, initially_set);
}

std::unique_ptr<Lock> VirtualThreads::CreateLock() {
  return std::make_unique<VirtualLock>(state_);
}

std::unique_ptr<Thread> VirtualThreads::StartThread(std::function<void()> body, size_t stack_bytes) {
  Record* record;
  {
    std::lock_guard lock(state_->mutex);
    auto r = std::make_unique<Record>();
    // With only the main record present this gives 1 + 1 = 2. The order is fixed here, whenever
    // the native thread really starts.
    r->id = state_->records.size() + 1;
    r->waiting = true;  // due at once: runs the next time the main thread sleeps
    r->ready = [] { return true; };
    record = r.get();
    state_->records.push_back(std::move(r));
  }
  std::shared_ptr<State> state = state_;
  auto native = NativeThread::Start(
      [state, record, body = std::move(body)] {
        const uint64_t native_id = NativeThreadId();
        {
          std::unique_lock lock(state->mutex);
          state->by_native[native_id] = record;
          // The main thread may have notified before this line is reached; the test of `running`
          // comes first, so that wake-up is not lost.
          record->cv.wait(lock, [&] { return state->running == record->id; });
          record->waiting = false;
          record->ready = nullptr;
        }
        // An exception is stopped here so that the baton is still handed back below; otherwise the
        // main thread would wait forever.
        try {
          body();
        } catch (...) {
          std::fprintf(stderr, "nem headless: a thread ended with an exception\n");
        }
        std::lock_guard lock(state->mutex);
        record->finished = true;
        state->by_native.erase(native_id);
        state->running = kMainId;
        state->main().cv.notify_one();
      },
      stack_bytes);
  std::lock_guard lock(state_->mutex);
  // The failed record stays in the list and its id stays used up; marked finished, it is passed
  // over by PickNext.
  if (!native) {
    record->waiting = false;
    record->finished = true;
    return nullptr;
  }
  record->native = std::move(native);
  return std::make_unique<VirtualThread>(state_, record);
}

uint64_t VirtualThreads::CurrentThreadId() {
  std::lock_guard lock(state_->mutex);
  return state_->Current()->id;
}

void VirtualThreads::SleepThread(uint32_t ms) {
  std::unique_lock lock(state_->mutex);
  Record* self = state_->Current();
  const uint64_t target = ms == kInfinite ? kNever : state_->now + ms;
  if (self->id == kMainId) {
    lock.unlock();
    // With a time of 0, threads due now still get their turn. An endless sleep returns once no
    // other thread can run, as no `stuck` flag is passed.
    state_->MainWait(nullptr, nullptr, target, nullptr);
    return;
  }
  state_->ThreadWait(*self, nullptr, nullptr, target, lock);
}

void VirtualThreads::Sleep(uint32_t ms) {
  SleepThread(ms);
}

uint64_t VirtualThreads::now() const {
  std::lock_guard lock(state_->mutex);
  return state_->now;
}

bool VirtualThreads::OnMainThread() const {
  std::lock_guard lock(state_->mutex);
  // Looked up without Current, so a thread unknown to the scheduler gets false instead of an
  // abort.
  auto it = state_->by_native.find(NativeThreadId());
  return it != state_->by_native.end() && it->second->id == kMainId;
}

}  // namespace nem::platform::headless
