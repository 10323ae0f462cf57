// SPDX-License-Identifier: GPL-3.0-or-later
// A small pool of worker threads for the pixel work of one process. The
// engine's per-buffer call stays single-threaded and thread-safe; shells
// split their bands over a pool, hosts that bring their own threads (GEGL)
// call the engine from those and start no pool.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads the pixel work should use: QUORVANT_THREADS when it is a positive
// number (1 means single-threaded), otherwise the processors this process
// may run on, at most MAX_DEFAULT_THREADS.
constexpr unsigned MAX_DEFAULT_THREADS = 8;
constexpr unsigned MAX_THREADS = 64;
unsigned default_thread_count();

class WorkerPool {
 public:
  // `threads` counts the caller too: a pool of 1 starts no thread and does
  // all work inside wait().
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // Hands job(0) .. job(parts - 1) to the workers and returns at once. One
  // batch at a time: call wait() before the next start().
  void start(size_t parts, std::function<void(size_t part)> job);
  // Runs parts of the batch on the calling thread while any are left, then
  // waits until the workers' last part has finished.
  void wait();
  void run(size_t parts, std::function<void(size_t part)> job) {
    start(parts, std::move(job));
    wait();
  }

 private:
  void work();
  bool run_one(std::unique_lock<std::mutex>* lock);
  void spin_for_work(unsigned long long seen) const;

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable work_done_;
  std::function<void(size_t)> job_;
  size_t parts_ = 0;
  size_t next_ = 0;
  size_t finished_ = 0;
  bool stopping_ = false;
  // Batches started so far. Idle workers watch it for a moment before they
  // sleep: a band loop or a redraw starts its next batch within
  // microseconds, sooner than a sleeping thread wakes.
  std::atomic<unsigned long long> batches_{0};
  unsigned sleeping_ = 0;
  std::vector<std::thread> workers_;
};

// The process's pool, started on first use with default_thread_count().
// For the plug-in shells; never from inside a host's own worker threads.
WorkerPool& shared_worker_pool();
