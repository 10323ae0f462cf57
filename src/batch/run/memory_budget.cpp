// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/memory_budget.h"

#include <unistd.h>

#include <algorithm>

// Estimates the bytes a file holds while it is processed and makes callers wait until a shared
// budget has that much left. held_bytes gives the size, and take reserves it and returns the
// amount, which is smaller than asked when the request exceeds the total. give_back must get that
// returned amount, or left_ drifts.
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
  // Waiters want different amounts, so all must check again: the one notify_one picked might still
  // not fit while another would.
  freed_.notify_all();
}

uint64_t default_memory_budget() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return uint64_t(4) << 30;
  return uint64_t(pages) * uint64_t(page) / 2;
}

uint64_t held_bytes(const MemoryProfile& file) {
  const uint64_t pixels = uint64_t(file.width) * uint64_t(file.height);
  // The decoders' and encoders' fixed part (35 to 60 MB measured).
  constexpr uint64_t FIXED = uint64_t{64} << 20;
  if (!file.decoded_whole) return file.format == ImageFormat::JPEG ? pixels * 9 : 0;
  uint64_t per_pixel = 0;
  switch (file.format) {
    case ImageFormat::WEBP:
      per_pixel = file.lossy ? (file.alpha ? 30 : 25) : (file.alpha ? 64 : 52);
      break;
    case ImageFormat::GIF:
      per_pixel = 24;
      break;
    default:  // an interlaced PNG
      per_pixel = file.alpha ? 9 : 7;
      break;
  }
  // Measured on 8-bit files; 16-bit and float ones hold each sample wider.
  return pixels * per_pixel * uint64_t(file.sample_bytes) + FIXED;
}
