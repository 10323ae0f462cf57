// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/band_pipeline.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Parts small enough that the threads finish together, large enough that
// handing them out costs nothing against the work.
constexpr size_t MIN_PART_PIXELS = 8192;
constexpr size_t PARTS_PER_THREAD = 4;

struct Split {
  size_t parts;
  size_t per_part;
};

// Both divisions round up, so the parts cover every pixel and the last may be shorter. With 100000
// pixels and 4 threads, 16 parts are wanted but the size allows 13, of 7693 pixels each, the last
// holding 7684.
Split split_for(size_t pixel_count, unsigned threads) {
  const size_t wanted = std::max<size_t>(1, threads * PARTS_PER_THREAD);
  const size_t by_size = (pixel_count + MIN_PART_PIXELS - 1) / MIN_PART_PIXELS;
  const size_t parts = std::max<size_t>(1, std::min(wanted, by_size));
  return {parts, (pixel_count + parts - 1) / parts};
}

// Hands the parts to the pool without waiting for them: `prepared`, `src` and `dst` must stay
// valid until pool.wait(). `src` and `dst` may be the same buffer, as in adjust_bands.
void start_adjusting(const PreparedSettings& prepared, const uint8_t* src, uint8_t* dst,
                     size_t pixel_count, int bpp, WorkerPool& pool) {
  const Split split = split_for(pixel_count, pool.threads());
  const size_t stride = static_cast<size_t>(bpp);
  pool.start(split.parts, [&prepared, src, dst, pixel_count, stride, split, bpp](size_t part) {
    const size_t first = part * split.per_part;
    const size_t last = std::min(pixel_count, first + split.per_part);
    // Zero pixels still make one part, with `first` and `last` both 0.
    if (first < last)
      process_prepared(prepared, src + first * stride, dst + first * stride, last - first, bpp);
  });
}

}  // namespace

PreparedPtr prepare_on_pool(const TemperatureVals& settings, WorkerPool& pool) {
  return prepare_settings(settings, [&pool](size_t count, const std::function<void(size_t)>& job) {
    pool.run(count, job);
  });
}

void adjust_in_parallel(const PreparedSettings& prepared, const uint8_t* src, uint8_t* dst,
                        size_t pixel_count, int bpp, WorkerPool& pool) {
  start_adjusting(prepared, src, dst, pixel_count, bpp, pool);
  pool.wait();
}

// While the pool adjusts one band in place, the calling thread writes the band before it and reads
// the one after. With band 4 in slot 1, band 3 is written from slot 0 and band 5 read into slot 2,
// so no buffer has two users.
void adjust_bands(const PreparedSettings& prepared, int bpp, size_t band_count,
                  size_t max_band_pixels, const BandTransfer& transfer, WorkerPool& pool) {
  if (band_count == 0) return;
  constexpr size_t SLOTS = 3;
  const size_t band_bytes = max_band_pixels * static_cast<size_t>(bpp);
  std::vector<std::unique_ptr<uint8_t[]>> buffers;
  for (size_t i = 0; i < std::min(SLOTS, band_count); ++i)
    buffers.emplace_back(new uint8_t[std::max<size_t>(band_bytes, 1)]);
  std::vector<size_t> pixels(buffers.size(), 0);
  const auto slot = [](size_t band) { return band % SLOTS; };

  // The count read is capped at what a buffer holds.
  pixels[0] = std::min(transfer.read(0, buffers[0].get()), max_band_pixels);
  for (size_t band = 0; band < band_count; ++band) {
    uint8_t* current = buffers[slot(band)].get();
    start_adjusting(prepared, current, current, pixels[slot(band)], bpp, pool);
    if (band > 0) {
      const size_t before = slot(band - 1);
      transfer.write(band - 1, buffers[before].get(), pixels[before]);
    }
    if (band + 1 < band_count) {
      const size_t next = slot(band + 1);
      pixels[next] = std::min(transfer.read(band + 1, buffers[next].get()), max_band_pixels);
    }
    // The next round writes this band out, so its pixels must be finished first.
    pool.wait();
  }
  // Each round writes only the band before its own, which leaves the final one for here.
  const size_t last = slot(band_count - 1);
  transfer.write(band_count - 1, buffers[last].get(), pixels[last]);
}
