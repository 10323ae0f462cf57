// SPDX-License-Identifier: GPL-3.0-or-later
// libvips decodes some formats whole before the first row comes out (WebP,
// GIF, interlaced PNG), and its JPEG saver keeps the whole image's
// coefficients for its optimised Huffman tables: such a file holds many
// bytes a pixel while it is adjusted, where a streamed one holds a few rows.
// The workers share a budget for those, so that -j never multiplies them
// past the machine's memory. What each kind holds was measured with
// bench/whole_decode_memory.sh (libvips 8.14 and 8.16, 3 to 48 MP, -t and
// --auto), with a quarter more as margin.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "batch/formats/image_format.h"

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

// How a file is decoded and written, as far as its memory goes.
struct MemoryProfile {
  ImageFormat format = ImageFormat::UNKNOWN;
  bool decoded_whole = false;  // WebP, GIF, interlaced PNG
  bool lossy = false;          // a lossy WebP
  bool alpha = false;          // it has an alpha channel (or becomes RGBA)
  int width = 0, height = 0;
  int sample_bytes = 1;  // 2 for 16-bit samples, 4 for floats
};

// What such a file holds at its peak while it is adjusted, beyond what any
// file does; 0 for one that streams.
uint64_t held_bytes(const MemoryProfile& file);
