// A few helper threads that share the rows of a large blit with the calling thread.
//
// The rows of a blit are independent of each other, so the bytes written are the same however
// the rows are shared out: a full frame is memory-bound, and two to four cores move it in a
// half to a quarter of the time one core needs. The helpers start with the first shared call and
// sleep between calls.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace nem {

class RowWorkers {
 public:
  // `threads` counts the caller; 1 or less keeps every row on the caller.
  explicit RowWorkers(int threads);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  // The processors this program may use, at most 4 (beyond that the memory is the limit).
  static int DefaultThreads();
  int threads() const { return threads_; }

  // Calls band(i0, i1) on bands that cover begin <= i < end exactly once, and returns when all
  // of them are done. A call made while another one runs (from another thread, or from inside a
  // band) does all its bands on its own caller.
  template <class F>
  void For(int64_t begin, int64_t end, F&& band) {
    using Band = std::remove_reference_t<F>;
    Run(
        begin, end, [](void* f, int64_t i0, int64_t i1) { (*static_cast<Band*>(f))(i0, i1); },
        const_cast<void*>(static_cast<const void*>(&band)));
  }

 private:
  using BandFn = void (*)(void*, int64_t, int64_t);
  void Run(int64_t begin, int64_t end, BandFn fn, void* context);
  void Start();
  void Helper();
  void Work();

  const int threads_;
  std::vector<std::thread> helpers_;
  std::mutex busy_;  // held by the call in progress

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  uint64_t generation_ = 0;  // counts calls; a helper joins a call it has not seen
  bool open_ = false;        // helpers may still join the current call
  bool stop_ = false;
  int inside_ = 0;  // helpers working on the current call

  // The current call; written before `generation_` moves, under `mutex_`.
  BandFn fn_ = nullptr;
  void* context_ = nullptr;
  int64_t end_ = 0, band_ = 1;
  std::atomic<int64_t> next_{0};
};

}  // namespace nem
