#include "parallel/thread_pool.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "parallel/memory.hpp"

namespace zav {

ThreadPool::~ThreadPool() { stopWorkers(); }

void ThreadPool::setThreads(int threads) {
  threads = std::max(threads, 1);
  if (threads == threads_) return;
  stopWorkers();
  threads_ = threads;
}

// Called with the lock held, before the loop that needs the workers is
// announced: each worker waits for the loops after `generation_` as it is now.
// A thread that cannot be started (no memory for its stack under a limit of
// address space) ends the run by name; the workers started before it stay
// with the pool, which runs its loops on them and stops them as usual.
void ThreadPool::startWorkers() {
  try {
    workers_.reserve(static_cast<std::size_t>(threads_ - 1));
    for (int w = 1; w < threads_; ++w) workers_.emplace_back([this, w, seen = generation_] { workerMain(w, seen); });
  } catch (const std::system_error& e) {
    throw OutOfMemory("the stacks of " + std::to_string(threads_ - 1) + " threads (--threads " +
                      std::to_string(threads_) + "; fewer threads need less): " + e.what());
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("the " + std::to_string(threads_ - 1) + " threads of --threads " + std::to_string(threads_));
  }
}

void ThreadPool::stopWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  // Reset after the joins, or workers started for a later loop would end at once.
  stopping_ = false;
}

void ThreadPool::runItems(std::unique_lock<std::mutex>& lock, int worker) {
  while (loop_.next < loop_.count) {
    const int item = loop_.next++;
    const Task& task = *loop_.task;
    lock.unlock();
    std::exception_ptr fault;
    try {
      task(item, worker);
    } catch (...) {
      fault = std::current_exception();
    }
    lock.lock();
    // If items 5 and 2 both fail, in either order, 2 stays here, so the rethrown exception does
    // not depend on timing.
    if (fault && (loop_.failed < 0 || item < loop_.failed)) {
      loop_.failed = item;
      loop_.fault = std::move(fault);
    }
  }
}

void ThreadPool::workerMain(int worker, std::uint64_t seen) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    // A worker that wakes after the loop was cleared finds count 0: it enters, claims nothing and
    // leaves.
    seen = generation_;
    ++loop_.running;
    runItems(lock, worker);
    if (--loop_.running == 0) done_.notify_all();
  }
}

void ThreadPool::forEach(int count, const Task& task) {
  if (count <= 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  if (busy_) throw std::logic_error("ThreadPool::forEach started from inside an item of the same pool");
  if (threads_ == 1 || count == 1) {
    lock.unlock();
    for (int item = 0; item < count; ++item) task(item, 0);
    return;
  }
  if (workers_.empty()) startWorkers();
  busy_ = true;
  loop_ = Loop{&task, count, 0, 1, -1, nullptr};
  ++generation_;
  wake_.notify_all();
  runItems(lock, 0);
  --loop_.running;
  done_.wait(lock, [&] { return loop_.running == 0; });
  busy_ = false;
  std::exception_ptr fault = std::move(loop_.fault);
  loop_ = Loop{};
  lock.unlock();
  if (fault) std::rethrow_exception(fault);
}

}  // namespace zav
