#include "graphics/row_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace nem {
namespace {

// Counts how often each index was handed out.
std::vector<int> Cover(RowWorkers& workers, int64_t begin, int64_t end) {
  std::vector<std::atomic<int>> hits(static_cast<size_t>(end + 1));
  workers.For(begin, end, [&](int64_t i0, int64_t i1) {
    EXPECT_LT(i0, i1);
    for (int64_t i = i0; i < i1; ++i) hits[static_cast<size_t>(i)]++;
  });
  std::vector<int> out;
  for (auto& h : hits) out.push_back(h.load());
  return out;
}

TEST(RowWorkers, EveryIndexExactlyOnce) {
  for (int threads : {1, 2, 4, 7}) {
    RowWorkers workers(threads);
    for (auto [begin, end] :
         {std::pair<int64_t, int64_t>{0, 1}, {0, 7}, {3, 1000}, {5, 5}, {9, 4}, {0, 33}}) {
      // Many calls in a row: helpers must not carry bands of one call into the next.
      for (int round = 0; round < 20; ++round) {
        const std::vector<int> hits = Cover(workers, begin, end);
        for (int64_t i = 0; i < static_cast<int64_t>(hits.size()); ++i)
          ASSERT_EQ(hits[i], i >= begin && i < end ? 1 : 0) << threads << " threads, " << begin << "-" << end;
      }
    }
  }
}

TEST(RowWorkers, NestedAndConcurrentCallsFinish) {
  RowWorkers workers(4);
  std::atomic<int64_t> sum{0};
  // A band that itself shares rows runs them on its own thread.
  workers.For(0, 64, [&](int64_t i0, int64_t i1) {
    workers.For(i0 * 100, i1 * 100, [&](int64_t j0, int64_t j1) { sum += j1 - j0; });
  });
  EXPECT_EQ(sum.load(), 6400);
  // Two callers at once: one gets the helpers, the other does its rows alone.
  sum = 0;
  std::thread other([&] {
    for (int r = 0; r < 200; ++r) workers.For(0, 500, [&](int64_t i0, int64_t i1) { sum += i1 - i0; });
  });
  for (int r = 0; r < 200; ++r) workers.For(0, 500, [&](int64_t i0, int64_t i1) { sum += i1 - i0; });
  other.join();
  EXPECT_EQ(sum.load(), 2 * 200 * 500);
}

}  // namespace
}  // namespace nem
