/*
 * Checks VirtualThreads, whose clock stands still until the main thread sleeps, waits, joins or
 * enters a held lock, and then jumps from one deadline to the next. Worker threads run during
 * those calls, so order and times can be compared exactly. CThread and CCriticalSection are then
 * driven on top of it. The last test uses StdThreads instead, because only real concurrency can
 * show that the section excludes.
 */
#include "platform/headless/virtual_threads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/std_threads.h"
#include "platform/threading.h"

namespace nem::platform::headless {
namespace {

// Two threads, one sleeping and one waiting on an event with a time-out, against a main thread
// that sleeps and signals: the interleaving and the virtual times are fixed.
std::vector<std::string> RunTwoThreads() {
  // Three threads append here without a lock, which relies on VirtualThreads running them one at a
  // time.
  std::vector<std::string> trace;
  VirtualThreads threads(nullptr);
  auto note = [&](const std::string& what) { trace.push_back(what + " " + std::to_string(threads.now())); };
  // The first argument chooses manual reset and the second the initial state. This event resets
  // itself: one Set ends one wait of B, and its next wait times out.
  auto event = threads.CreateEvent(false, false);
  auto a = threads.StartThread(
      [&] {
        for (int i = 0; i < 3; ++i) {
          note("A");
          threads.SleepThread(30);
        }
        note("A end");
      },
      0x200000);
  auto b = threads.StartThread(
      [&] {
        for (int i = 0; i < 3; ++i) {
          const bool signalled = event->Wait(50);
          note(signalled ? "B set" : "B timeout");
        }
        note("B end");
      },
      0x200000);
  threads.Sleep(10);
  note("main set");
  event->Set();
  // Runs from 10 to 110, exactly when B's last wait ends. B goes first, so "main 110" comes last
  // in the trace.
  threads.Sleep(100);
  note("main");
  a->Join();
  b->Join();
  return trace;
}

TEST(VirtualThreads, InterleavingAndTimesAreTheSameEveryRun) {
  // A wakes every 30 ms. B is signalled at 10, then times out at 10 + 50 = 60 and 60 + 50 = 110.
  // At 60 both are due and A comes first.
  const std::vector<std::string> want = {"A 0",       "main set 10",  "B set 10", "A 30",
                                         "A 60",      "B timeout 60", "A end 90", "B timeout 110",
                                         "B end 110", "main 110"};
  for (int run = 0; run < 5; ++run) EXPECT_EQ(RunTwoThreads(), want) << "run " << run;
}

TEST(VirtualThreads, ClockMovesOnlyWhenTheMainThreadSleeps) {
  std::vector<uint64_t> advances;
  VirtualThreads threads([&](uint64_t t) { advances.push_back(t); });
  EXPECT_EQ(threads.now(), 0u);
  auto worker = threads.StartThread([&] { threads.SleepThread(25); }, 0);
  EXPECT_EQ(threads.now(), 0u) << "starting a thread does not run it";
  threads.Sleep(40);
  EXPECT_EQ(threads.now(), 40u);
  // The callback gets one call per jump: the worker's wake-up at 25, then the end of the main
  // thread's sleep at 40.
  EXPECT_EQ(advances, (std::vector<uint64_t>{25, 40})) << "each deadline in turn, then the target";
  worker->Join();
}

TEST(VirtualThreads, EnteringAHeldLockWaitsForItsOwnerOnTheClock) {
  VirtualThreads threads(nullptr);
  auto lock = threads.CreateLock();
  auto owner = threads.StartThread(
      [&] {
        lock->Enter();
        threads.SleepThread(40);
        lock->Leave();
        threads.SleepThread(1000);
      },
      0);
  // A sleep of 0 lets ready threads run without moving the clock.
  threads.Sleep(0);  // the thread takes the lock and sleeps
  // The main thread blocks here, so the clock moves to 40, where the owner wakes and leaves the
  // lock.
  lock->Enter();
  EXPECT_EQ(threads.now(), 40u);
  lock->Enter();  // recursive
  lock->Leave();
  lock->Leave();
  // The owner began its second sleep at 40, so it ends at 40 + 1000 = 1040.
  owner->Join();
  EXPECT_EQ(threads.now(), 1040u) << "joining runs the thread to its end";
}

TEST(VirtualThreads, ManualResetEventReleasesEveryWaiter) {
  VirtualThreads threads(nullptr);
  auto event = threads.CreateEvent(true, false);
  // Wait returns a bool, so each successful wait adds 1.
  int woken = 0;
  auto w1 = threads.StartThread([&] { woken += event->Wait(kInfinite); }, 0);
  auto w2 = threads.StartThread([&] { woken += event->Wait(kInfinite); }, 0);
  threads.Sleep(5);
  EXPECT_EQ(woken, 0);
  EXPECT_FALSE(event->Wait(0));
  event->Set();
  threads.Sleep(0);
  EXPECT_EQ(woken, 2);
  EXPECT_TRUE(event->Wait(0)) << "stays set";
  event->Reset();
  // The clock stood at 5 after the earlier sleep, so this wait ends at 5 + 20 = 25.
  EXPECT_FALSE(event->Wait(20)) << "a main-thread wait with a time-out runs out on the clock";
  EXPECT_EQ(threads.now(), 25u);
}

class Ticker : public CThread {
 public:
  using CThread::CThread;
  // Stops the thread while ticks and the Run override still exist; in the base destructor both
  // would be gone. The test has already called Stop, so a second call must do no harm.
  ~Ticker() override { Stop(); }
  void Run() override {
    while (!WaitStop(33)) ++ticks;
  }
  int ticks = 0;
};

TEST(CThread, RunsUntilTheStopEventOnTheVirtualClock) {
  VirtualThreads threads(nullptr);
  Ticker ticker(threads);
  ASSERT_EQ(ticker.Start(), 0);
  EXPECT_TRUE(ticker.running());
  threads.Sleep(100);
  // The next time-out would be at 99 + 33 = 132. The stop event ends that wait at 100 without
  // another tick.
  ticker.Stop();
  EXPECT_FALSE(ticker.running());
  EXPECT_EQ(ticker.ticks, 3);  // at 33, 66 and 99
  EXPECT_EQ(threads.now(), 100u) << "stopping does not wait for the next time-out";
  EXPECT_EQ(ticker.thread_id(), 2u);
}

TEST(CCriticalSection, CountsEntriesAndKnowsItsOwner) {
  VirtualThreads threads(nullptr);
  CCriticalSection section(threads);
  EXPECT_FALSE(section.IsOwner());
  section.Unlock();  // not entered: nothing happens
  EXPECT_EQ(section.count(), 0u);
  section.Lock();
  section.Lock();
  EXPECT_EQ(section.count(), 2u);
  EXPECT_EQ(section.owner(), threads.CurrentThreadId());
  // Starts as true, so the check below passes only if the other thread really ran.
  bool other_is_owner = true;
  auto other = threads.StartThread(
      [&] {
        other_is_owner = section.IsOwner();
        section.Unlock();  // not the owner: ignored
      },
      0);
  other->Join();
  EXPECT_FALSE(other_is_owner);
  EXPECT_EQ(section.count(), 2u);
  // Two Locks need two Unlocks: after this one the count is 1 and the section is still owned.
  section.Unlock();
  EXPECT_TRUE(section.IsOwner());
  section.Unlock();
  EXPECT_EQ(section.owner(), CCriticalSection::kNoOwner);
  EXPECT_FALSE(section.IsOwner());
}

TEST(CCriticalSection, ExcludesRealThreads) {
  StdThreads threads;
  CCriticalSection section(threads);
  // A plain int on purpose: without exclusion, increments could be lost and the total fall short
  // of 2 * 20000.
  int counter = 0;
  auto body = [&] {
    for (int i = 0; i < 20000; ++i) {
      section.Lock();
      ++counter;
      section.Unlock();
    }
  };
  auto t1 = threads.StartThread(body, CThread::kStackBytes);
  auto t2 = threads.StartThread(body, CThread::kStackBytes);
  ASSERT_TRUE(t1 && t2);
  t1->Join();
  t2->Join();
  EXPECT_EQ(counter, 40000);
}

}  // namespace
}  // namespace nem::platform::headless
