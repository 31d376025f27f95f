/*
 * Splits a range of rows into bands that the caller and its helpers claim from one atomic counter.
 * Run publishes the call under the mutex, wakes the helpers and works alongside them. It returns
 * only when no helper is inside, because the band function and its context belong to the caller.
 */
#include "graphics/row_workers.h"

#include <algorithm>

namespace nem {

RowWorkers::RowWorkers(int threads) : threads_(std::max(threads, 1)) {}

RowWorkers::~RowWorkers() {
  {
    // Set under the lock, so a helper about to sleep cannot miss it.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

int RowWorkers::DefaultThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(n, 1u, 4u));
}

void RowWorkers::Start() {
  helpers_.reserve(static_cast<size_t>(threads_ - 1));
  for (int i = 1; i < threads_; ++i) helpers_.emplace_back([this] { Helper(); });
}

void RowWorkers::Work() {
  for (;;) {
    // Each claim yields a different start, so no row is done twice; the counter may run past the
    // end.
    const int64_t i0 = next_.fetch_add(band_, std::memory_order_relaxed);
    if (i0 >= end_) return;
    fn_(context_, i0, std::min(i0 + band_, end_));
  }
}

void RowWorkers::Helper() {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      if (!open_) continue;  // woke after the caller had finished the call alone
      ++inside_;
    }
    Work();
    std::lock_guard lock(mutex_);
    if (--inside_ == 0 && !open_) finished_.notify_one();
  }
}

void RowWorkers::Run(int64_t begin, int64_t end, BandFn fn, void* context) {
  if (end <= begin) return;
  std::unique_lock busy(busy_, std::try_to_lock);
  if (threads_ == 1 || !busy.owns_lock() || end - begin < 2) {
    fn(context, begin, end);
    return;
  }
  if (helpers_.empty()) Start();
  // Four bands a thread even out helpers that wake late; bands under 8 rows cost more to hand
  // out than they save.
  const int64_t bands = int64_t{threads_} * 4;
  {
    std::lock_guard lock(mutex_);
    fn_ = fn;
    context_ = context;
    end_ = end;
    // Rounded up: 720 rows on 4 threads give 16 bands of 45.
    band_ = std::max<int64_t>(8, (end - begin + bands - 1) / bands);
    next_.store(begin, std::memory_order_relaxed);
    open_ = true;
    ++generation_;
  }
  wake_.notify_all();
  Work();
  std::unique_lock lock(mutex_);
  // Closed before waiting, so latecomers stay out and the count can only fall.
  open_ = false;
  finished_.wait(lock, [&] { return inside_ == 0; });
}

}  // namespace nem
