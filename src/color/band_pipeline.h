// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel work of a band loop on a worker pool, overlapped with the host's
// transfer. The host's calls (libgimp, GeglBuffer) stay on the calling
// thread; only plain memory reaches the workers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "color/engine/engine.h"
#include "color/parallel.h"

struct Adjustment;

// How the host moves one band; both run on the thread that called
// adjust_bands, in band order.
struct BandTransfer {
  // Fills `pixels` with band `band` (at most max_band_pixels pixels) and
  // returns how many pixels it holds.
  std::function<size_t(size_t band, uint8_t* pixels)> read;
  // Stores the adjusted band (the same pixel count read returned).
  std::function<void(size_t band, const uint8_t* pixels, size_t pixel_count)> write;
};

// prepare_settings with its tables built on the pool too: for redraws, where
// preparing costs as much as the pixels.
PreparedPtr prepare_on_pool(const TemperatureVals& settings, WorkerPool& pool);

// Adjusts band_count bands of bpp-byte pixels: while the pool adjusts band i,
// the calling thread writes band i - 1 and reads band i + 1, then helps with
// what is left of band i. Memory: three bands. The bytes do not depend on
// the pool's size.
void adjust_bands(const PreparedSettings& prepared, int bpp, size_t band_count,
                  size_t max_band_pixels, const BandTransfer& transfer, WorkerPool& pool);

// One buffer split over the pool; src and dst may be the same.
void adjust_in_parallel(const PreparedSettings& prepared, const uint8_t* src, uint8_t* dst,
                        size_t pixel_count, int bpp, WorkerPool& pool);

// The same for pixels of any layout (color/adjustment.h): `pixels` in the
// transfer's calls are the layout's bytes.
void adjust_bands(const Adjustment& adjustment, size_t band_count, size_t max_band_pixels,
                  const BandTransfer& transfer, WorkerPool& pool);
void adjust_in_parallel(const Adjustment& adjustment, const void* src, void* dst,
                        size_t pixel_count, WorkerPool& pool);
