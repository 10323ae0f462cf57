// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/parallel.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

// Prefers the size of the affinity mask and falls back to the hardware count, where max turns an
// unknown count of 0 into 1.
unsigned usable_processors() {
#ifdef CPU_COUNT
  // taskset and cgroups narrow this; hardware_concurrency does not see them.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// How long an idle worker watches for the next batch before it sleeps.
constexpr std::chrono::microseconds SPIN_TIME(50);

inline void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

unsigned default_thread_count() {
  if (const char* text = std::getenv("QUORVANT_THREADS")) {
    char* end = nullptr;
    const long wanted = std::strtol(text, &end, 10);
    // The whole text must be a number: "4" gives 4 and "100" is cut to 64, while "", "4x" and "0"
    // fall through to the processor count.
    if (end != text && *end == '\0' && wanted > 0)
      return static_cast<unsigned>(std::min<long>(wanted, MAX_THREADS));
  }
  return std::min(usable_processors(), MAX_DEFAULT_THREADS);
}

WorkerPool::WorkerPool(unsigned threads) {
  const unsigned count = std::min(std::max(threads, 1u), MAX_THREADS);
  // Counting starts at 1 because the thread that calls wait() is the remaining one: a count of 4
  // starts three workers.
  for (unsigned i = 1; i < count; ++i) workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so a worker cannot check its wait condition, miss the change and then
    // sleep through the notification.
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::start(size_t parts, std::function<void(size_t)> job) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
    parts_ = parts;
    next_ = 0;
    finished_ = 0;
    batches_.fetch_add(1, std::memory_order_release);
    // Workers still spinning are not in sleeping_ and need no notification: they check next_ under
    // the lock before they sleep.
    wake = parts > 0 && sleeping_ > 0;
  }
  if (wake) work_ready_.notify_all();
}

void WorkerPool::spin_for_work(unsigned long long seen) const {
  const auto until = std::chrono::steady_clock::now() + SPIN_TIME;
  do {
    for (int i = 0; i < 64; ++i) {
      // Only a hint to stop spinning; the batch itself is read after the mutex is taken again.
      if (batches_.load(std::memory_order_acquire) != seen) return;
      pause_briefly();
    }
  } while (std::chrono::steady_clock::now() < until);
}

// Takes the next part, if any, and runs it with the lock released.
bool WorkerPool::run_one(std::unique_lock<std::mutex>* lock) {
  if (next_ >= parts_) return false;
  const size_t part = next_++;
  lock->unlock();
  job_(part);  // job_ is not reassigned before every part has finished
  lock->lock();
  if (++finished_ == parts_) work_done_.notify_all();
  return true;
}

void WorkerPool::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (run_one(&lock)) {
  }
  // Parts taken by workers may still be running here. An empty batch passes at once, since 0 == 0.
  work_done_.wait(lock, [this] { return finished_ == parts_; });
}

void WorkerPool::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stopping_) return;
    if (run_one(&lock)) continue;
    // Read before unlocking, so a batch started right after that differs from seen and ends the
    // spin at once.
    const unsigned long long seen = batches_.load(std::memory_order_relaxed);
    lock.unlock();
    spin_for_work(seen);
    lock.lock();
    ++sleeping_;
    work_ready_.wait(lock, [this] { return stopping_ || next_ < parts_; });
    --sleeping_;
  }
}

WorkerPool& shared_worker_pool() {
  static WorkerPool pool(default_thread_count());
  return pool;
}
