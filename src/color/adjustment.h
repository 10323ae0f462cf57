// SPDX-License-Identifier: GPL-3.0-or-later
// What one setting does to the pixels of one layout, whichever form of the
// model it takes: the exact 8-bit engine for 8-bit non-linear samples, the
// precise form (color/precise.h) for every other layout. The shells choose
// the layout from the image's precision and hand the pixels here.
#pragma once

#include <cstddef>

#include "color/engine/engine.h"
#include "color/parallel.h"
#include "color/precise.h"

enum class SampleType { U8, U16, Float };

struct PixelLayout {
  SampleType samples = SampleType::U8;
  int channels = 4;  // 3 or 4; alpha is copied
  // Float samples from an integer source are clamped; from a float source
  // not. U8 and U16 samples are always clamped.
  PreciseRange range = PreciseRange::Clamped;
  size_t bytes_per_pixel() const {
    return size_t(channels) * (samples == SampleType::U8 ? 1 : samples == SampleType::U16 ? 2 : 4);
  }
};

struct Adjustment {
  PixelLayout layout;
  PreparedPtr exact;        // U8
  PreciseSettings precise;  // U16 and Float
};

// Prepared once per setting and layout; the exact engine's tables are built
// on `pool` when one is given (a redraw pays for them every time).
Adjustment prepare_adjustment(const TemperatureVals& settings, const PixelLayout& layout,
                              WorkerPool* pool = nullptr);

// Adjusts pixel_count pixels of the adjustment's layout; src and dst may be
// the same buffer. Single-threaded, and safe to call from many threads at
// once with the same adjustment.
void apply_adjustment(const Adjustment& adjustment, const void* src, void* dst, size_t pixel_count);
