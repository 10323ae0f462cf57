// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/band_pipeline.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "color/adjustment.h"

namespace {

// Parts small enough that the threads finish together, large enough that
// handing them out costs nothing against the work.
constexpr size_t MIN_PART_PIXELS = 8192;
constexpr size_t PARTS_PER_THREAD = 4;

struct Split {
  size_t parts;
  size_t per_part;
};

// Both divisions round up, so the parts cover the buffer. With 100000 pixels and 4 threads, 16
// parts are wanted but the size allows 13, of 7693 pixels each; the last takes the 7684 that
// remain. Zero pixels give one part of size 0.
Split split_for(size_t pixel_count, unsigned threads) {
  const size_t wanted = std::max<size_t>(1, threads * PARTS_PER_THREAD);
  const size_t by_size = (pixel_count + MIN_PART_PIXELS - 1) / MIN_PART_PIXELS;
  const size_t parts = std::max<size_t>(1, std::min(wanted, by_size));
  return {parts, (pixel_count + parts - 1) / parts};
}

// What adjusts a run of whole pixels in place or from src to dst.
using PixelKernel = std::function<void(const uint8_t* src, uint8_t* dst, size_t pixels)>;

// Holds prepared by reference, so it must outlive the work started with this kernel.
PixelKernel exact_kernel(const PreparedSettings& prepared, int bpp) {
  return [&prepared, bpp](const uint8_t* src, uint8_t* dst, size_t pixels) {
    process_prepared(prepared, src, dst, pixels, bpp);
  };
}

PixelKernel kernel_of(const Adjustment& adjustment) {
  return [&adjustment](const uint8_t* src, uint8_t* dst, size_t pixels) {
    apply_adjustment(adjustment, src, dst, pixels);
  };
}

// Returns while the pool may still be working. The job refers to kernel and the buffers, so the
// caller must keep them alive until pool.wait() returns, and read dst only then.
void start_adjusting(const PixelKernel& kernel, size_t stride, const uint8_t* src, uint8_t* dst,
                     size_t pixel_count, WorkerPool& pool) {
  const Split split = split_for(pixel_count, pool.threads());
  pool.start(split.parts, [&kernel, src, dst, pixel_count, stride, split](size_t part) {
    const size_t first = part * split.per_part;
    const size_t last = std::min(pixel_count, first + split.per_part);
    // The test skips the single empty part that a band of zero pixels gives.
    if (first < last) kernel(src + first * stride, dst + first * stride, last - first);
  });
}

void run_bands(const PixelKernel& kernel, size_t stride, size_t band_count, size_t max_band_pixels,
               const BandTransfer& transfer, WorkerPool& pool) {
  if (band_count == 0) return;
  constexpr size_t SLOTS = 3;
  const size_t band_bytes = max_band_pixels * stride;
  std::vector<std::unique_ptr<uint8_t[]>> buffers;
  // With one or two bands, slot() stays below band_count, so fewer buffers are enough.
  for (size_t i = 0; i < std::min(SLOTS, band_count); ++i)
    buffers.emplace_back(new uint8_t[std::max<size_t>(band_bytes, 1)]);
  std::vector<size_t> pixels(buffers.size(), 0);
  // Bands i - 1, i and i + 1 fall in different slots, so writing, adjusting and reading do not
  // share a buffer: at band 4 the pool works in slot 1 while band 3 is written from slot 0 and
  // band 5 is read into slot 2.
  const auto slot = [](size_t band) { return band % SLOTS; };

  // Band 0 is read before the loop, since each turn reads only the band after its own. The count
  // is capped so that the kernel stays inside the buffer.
  pixels[0] = std::min(transfer.read(0, buffers[0].get()), max_band_pixels);
  for (size_t band = 0; band < band_count; ++band) {
    uint8_t* current = buffers[slot(band)].get();
    start_adjusting(kernel, stride, current, current, pixels[slot(band)], pool);
    if (band > 0) {
      const size_t before = slot(band - 1);
      transfer.write(band - 1, buffers[before].get(), pixels[before]);
    }
    if (band + 1 < band_count) {
      const size_t next = slot(band + 1);
      pixels[next] = std::min(transfer.read(band + 1, buffers[next].get()), max_band_pixels);
    }
    // The next turn writes this band out, so its pixels must be done by then.
    pool.wait();
  }
  // The loop writes each band one turn late, which leaves the last one for here.
  const size_t last = slot(band_count - 1);
  transfer.write(band_count - 1, buffers[last].get(), pixels[last]);
}

}  // namespace

PreparedPtr prepare_on_pool(const TemperatureVals& settings, WorkerPool& pool) {
  return prepare_settings(settings, [&pool](size_t count, const std::function<void(size_t)>& job) {
    pool.run(count, job);
  });
}

void adjust_in_parallel(const PreparedSettings& prepared, const uint8_t* src, uint8_t* dst,
                        size_t pixel_count, int bpp, WorkerPool& pool) {
  // A named local, since the pool's jobs use the kernel by reference until wait() returns.
  const PixelKernel kernel = exact_kernel(prepared, bpp);
  start_adjusting(kernel, size_t(bpp), src, dst, pixel_count, pool);
  pool.wait();
}

void adjust_bands(const PreparedSettings& prepared, int bpp, size_t band_count,
                  size_t max_band_pixels, const BandTransfer& transfer, WorkerPool& pool) {
  run_bands(exact_kernel(prepared, bpp), size_t(bpp), band_count, max_band_pixels, transfer, pool);
}

void adjust_bands(const Adjustment& adjustment, size_t band_count, size_t max_band_pixels,
                  const BandTransfer& transfer, WorkerPool& pool) {
  run_bands(kernel_of(adjustment), adjustment.layout.bytes_per_pixel(), band_count, max_band_pixels,
            transfer, pool);
}

void adjust_in_parallel(const Adjustment& adjustment, const void* src, void* dst,
                        size_t pixel_count, WorkerPool& pool) {
  const PixelKernel kernel = kernel_of(adjustment);
  start_adjusting(kernel, adjustment.layout.bytes_per_pixel(), static_cast<const uint8_t*>(src),
                  static_cast<uint8_t*>(dst), pixel_count, pool);
  pool.wait();
}
