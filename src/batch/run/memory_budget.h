// SPDX-License-Identifier: GPL-3.0-or-later
// libvips decodes some formats whole before the first row comes out (WebP,
// GIF, interlaced PNG): such a file holds about 20 bytes a pixel while it is
// adjusted, where a streamed one holds a few rows. The workers share a
// budget for those, so that -j never multiplies them past the machine's
// memory.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t bytes) : total_(bytes), left_(bytes) {}
  // Waits until `bytes` are free; a file above the whole budget waits for
  // all of it, and so runs alone.
  uint64_t take(uint64_t bytes);
  void give_back(uint64_t taken);

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  const uint64_t total_;
  uint64_t left_;
};

// Half of the machine's memory.
uint64_t default_memory_budget();

// What a file of this size holds while it is adjusted when its decoder
// reads it whole; 0 when it streams.
uint64_t whole_decode_bytes(bool decoded_whole, int width, int height);
