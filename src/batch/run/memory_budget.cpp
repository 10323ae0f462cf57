// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/memory_budget.h"

#include <unistd.h>

#include <algorithm>

uint64_t MemoryBudget::take(uint64_t bytes) {
  const uint64_t wanted = std::min(bytes, total_);
  std::unique_lock<std::mutex> hold(mutex_);
  freed_.wait(hold, [&] { return left_ >= wanted; });
  left_ -= wanted;
  return wanted;
}

void MemoryBudget::give_back(uint64_t taken) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    left_ += taken;
  }
  freed_.notify_all();
}

uint64_t default_memory_budget() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return uint64_t(4) << 30;
  return uint64_t(pages) * uint64_t(page) / 2;
}

uint64_t whole_decode_bytes(bool decoded_whole, int width, int height) {
  // Measured with libvips 8.14: 19 to 20 bytes a pixel for a WebP.
  return decoded_whole ? uint64_t(width) * uint64_t(height) * 20 : 0;
}
