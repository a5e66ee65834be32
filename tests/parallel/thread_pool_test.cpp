/*
 * Runs small loops through ThreadPool::forEach and checks what a caller may rely on: which items
 * run, which worker numbers they see and how a failure in an item comes back. Items may run at the
 * same time, so they count into atomics, and the totals are compared only after forEach has
 * returned. The last test stands apart and checks the bounds of usableCores.
 */
#include "parallel/thread_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "parallel/cores.hpp"

namespace zav {
namespace {

TEST(ThreadPool, EveryItemRunsOnceOnAWorkerOfThePool) {
  for (const int threads : {1, 2, 5, 16}) {
    SCOPED_TRACE("threads = " + std::to_string(threads));
    ThreadPool pool;
    pool.setThreads(threads);
    for (const int count : {0, 1, 3, 1000}) {  // loops follow one another on the same workers
      // Sized once here, since atomics can be neither copied nor moved. With a count of 0 the
      // vector has no elements, so the lambda must not be called at all.
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
      std::atomic<int> badWorker{0};
      pool.forEach(count, [&](int item, int worker) {
        runs[static_cast<std::size_t>(item)].fetch_add(1);
        if (worker < 0 || worker >= threads) badWorker.fetch_add(1);
      });
      for (int i = 0; i < count; ++i) ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "item " << i;
      EXPECT_EQ(badWorker.load(), 0);
    }
  }
}

TEST(ThreadPool, ItemsShareOutOverSeveralThreads) {
  // Each of two items waits (up to 10 s) until both are inside at once,
  // which only happens when a worker beside the caller takes one.
  ThreadPool pool;
  pool.setThreads(2);
  std::atomic<int> inside{0}, seenTwo{0};
  pool.forEach(2, [&](int, int) {
    inside.fetch_add(1);
    for (int wait = 0; wait < 10000 && inside.load() < 2; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Nothing lowers inside, so once the second item enters, both see 2. Run one after the other,
    // the first would give up at 1 and seenTwo would end at 1.
    if (inside.load() == 2) seenTwo.fetch_add(1);
  });
  EXPECT_EQ(seenTwo.load(), 2);
}

TEST(ThreadPool, TheLowestFailingItemIsRethrownAfterEveryItemRan) {
  ThreadPool pool;
  pool.setThreads(4);
  std::atomic<int> ran{0};
  try {
    pool.forEach(200, [&](int item, int) {
      ran.fetch_add(1);
      // Another worker may reach 90 or 150 before 37 is thrown, so the choice must go by item
      // number, not by time.
      if (item == 150 || item == 37 || item == 90) throw std::runtime_error("item " + std::to_string(item));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "item 37");
  }
  EXPECT_EQ(ran.load(), 200);
  // The pool goes on serving loops afterwards.
  std::atomic<int> after{0};
  pool.forEach(50, [&](int, int) { after.fetch_add(1); });
  EXPECT_EQ(after.load(), 50);
}

TEST(ThreadPool, ALoopInsideAnItemIsAFault) {
  ThreadPool pool;
  pool.setThreads(2);
  EXPECT_THROW(pool.forEach(4, [&](int, int) { pool.forEach(2, [](int, int) {}); }), std::logic_error);
}

TEST(ThreadPool, ResizingKeepsServing) {
  ThreadPool pool;
  std::set<int> workers;
  for (const int threads : {4, 1, 3}) {
    pool.setThreads(threads);
    EXPECT_EQ(pool.threads(), threads);
    std::atomic<int> sum{0};
    pool.forEach(100, [&](int item, int) { sum.fetch_add(item); });
    // The items are 0 to 99, and 99 * 100 / 2 = 4950.
    EXPECT_EQ(sum.load(), 4950);
  }
  // A request for no threads is raised to one.
  pool.setThreads(0);
  EXPECT_EQ(pool.threads(), 1);
}

TEST(UsableCores, AtLeastOneAndNoMoreThanTheAffinityMask) {
  const int cores = usableCores();
  EXPECT_GE(cores, 1);
  EXPECT_LE(cores, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace zav
