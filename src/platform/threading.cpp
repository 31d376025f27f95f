/*
 * Adds an owner and an entry count to the platform lock, and gives a thread a start and stop cycle
 * around one stop event.
 */
#include "platform/threading.h"

namespace nem {

CCriticalSection::CCriticalSection(platform::Threads& threads)
    : threads_(threads), lock_(threads.CreateLock()) {}

CCriticalSection::~CCriticalSection() {
  if (!IsOwner()) return;
  while (count_ > 0) Unlock();
}

void CCriticalSection::Lock() {
  lock_->Enter();
  owner_ = threads_.CurrentThreadId();
  ++count_;
}

void CCriticalSection::Unlock() {
  if (count_ == 0 || !IsOwner()) return;
  // Cleared before Leave, because another thread may enter and write its own owner as soon as the
  // lock is free.
  if (--count_ == 0) owner_ = kNoOwner;
  lock_->Leave();
}

bool CCriticalSection::IsOwner() {
  return count_ > 0 && owner_ == threads_.CurrentThreadId();
}

CThread::CThread(platform::Threads& threads) : threads_(threads), section_(threads) {}

CThread::~CThread() {
  Stop();
}

int CThread::Start() {
  if (thread_) return 1;
  // Created before the thread, since Run may wait on it at once.
  stop_ = threads_.CreateEvent(true, false);
  if (!stop_) return 1;
  thread_ = threads_.StartThread(
      [this] {
        thread_id_ = threads_.CurrentThreadId();
        Run();
      },
      kStackBytes);
  if (!thread_) {
    stop_.reset();
    return 1;
  }
  return 0;
}

void CThread::Stop() {
  if (!thread_) return;
  stop_->Set();
  // Run may use stop_ until the join returns, so the event is dropped only afterwards.
  thread_->Join();
  thread_.reset();
  stop_.reset();
}

}  // namespace nem
