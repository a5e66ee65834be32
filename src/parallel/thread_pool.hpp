// A fixed set of worker threads that share out the items of one loop at a
// time. Workers sleep on a condition variable between loops; within a loop
// every thread (the caller included) takes the next unclaimed item until
// none is left, so items of uneven cost balance themselves. Items are
// claimed in increasing order: an item may wait for a lower-numbered item
// of its loop (which is running or done), never for a higher one.
//
// The pool decides only which thread runs an item, never what an item
// computes: a loop whose items write disjoint results gives the same
// results for any thread count.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zav {

class ThreadPool {
 public:
  // An item runs as task(item, worker): item 0..count-1, worker 0..threads()-1
  // (0 is the calling thread), so that a task can use scratch of its worker.
  using Task = std::function<void(int item, int worker)>;

  ThreadPool() = default;
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  ~ThreadPool();

  // Threads that run the items of a loop, the caller included (1: the loop
  // runs on the caller alone). Changing it ends the present workers; the
  // new ones start with the next loop that needs them.
  void setThreads(int threads);
  int threads() const { return threads_; }

  // Runs task for every item 0..count-1 and returns when all have ended.
  // When items throw, every item still runs and the exception of the
  // lowest-numbered failing item is rethrown. Loops do not nest: a loop
  // started from inside an item of the same pool is a program fault
  // (std::logic_error).
  void forEach(int count, const Task& task);

 private:
  struct Loop {
    const Task* task = nullptr;
    int count = 0;
    int next = 0;     // next unclaimed item
    int running = 0;  // threads still inside the loop
    int failed = -1;  // lowest failing item, -1 none
    std::exception_ptr fault;
  };

  void startWorkers();
  void stopWorkers();
  // Serves the loops announced after generation `seen`.
  void workerMain(int worker, std::uint64_t seen);
  // Takes and runs items of the present loop until none is left; lock held
  // on entry and on return.
  void runItems(std::unique_lock<std::mutex>& lock, int worker);

  int threads_ = 1;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a loop started, or the workers must end
  std::condition_variable done_;  // the last thread left a loop
  std::uint64_t generation_ = 0;  // loops started so far
  bool stopping_ = false;
  bool busy_ = false;  // a loop is running
  Loop loop_;
};

}  // namespace zav
