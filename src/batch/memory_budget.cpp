// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/memory_budget.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

// Waits until enough of the budget is free. The request is capped at total_, since a larger one
// could never be met: with a total of 100, asking for 150 waits for all 100. The caller must hand
// the returned amount, not the one it asked for, to give_back.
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
  // Waiters want different amounts, so all are woken to test again; waking one might pick a waiter
  // that still has too little.
  freed_.notify_all();
}

uint64_t default_memory_budget() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for a value it cannot tell; the budget is then 4 GiB.
  if (pages <= 0 || page <= 0) return uint64_t(4) << 30;
  return uint64_t(pages) * uint64_t(page) / 2;
}

namespace {

// Adam7: the IHDR's interlace byte, at 28 in every PNG.
bool png_interlaced(const std::string& path) {
  unsigned char head[29] = {};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  const size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return got == sizeof head && head[28] == 1;
}

}  // namespace

// Zero means the format needs no share of the budget. A 4000 x 3000 WebP counts as 240,000,000
// bytes.
uint64_t whole_decode_bytes(ImageFormat format, const std::string& path, int width, int height) {
  const bool whole = format == ImageFormat::WEBP || format == ImageFormat::GIF ||
                     (format == ImageFormat::PNG && png_interlaced(path));
  // Measured with libvips 8.14: 19 to 20 bytes a pixel for a WebP.
  return whole ? uint64_t(width) * uint64_t(height) * 20 : 0;
}
