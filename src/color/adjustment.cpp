// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/adjustment.h"

#include "color/band_pipeline.h"

// Fills only the form that apply_adjustment picks for the same sample type; for U16 and Float,
// exact is left unset and the pool is not used.
Adjustment prepare_adjustment(const TemperatureVals& settings, const PixelLayout& layout,
                              WorkerPool* pool) {
  Adjustment adjustment;
  adjustment.layout = layout;
  if (layout.samples == SampleType::U8)
    adjustment.exact = pool ? prepare_on_pool(settings, *pool) : prepare_settings(settings);
  else
    adjustment.precise = prepare_precise(settings);
  return adjustment;
}

// The branch follows the stored layout, so src and dst must hold the samples it names: with 4
// channels, 100 pixels are 400 bytes at U8 and 800 at U16.
void apply_adjustment(const Adjustment& adjustment, const void* src, void* dst,
                      size_t pixel_count) {
  const PixelLayout& layout = adjustment.layout;
  if (layout.samples == SampleType::U8) {
    process_prepared(*adjustment.exact, static_cast<const uint8_t*>(src),
                     static_cast<uint8_t*>(dst), pixel_count, layout.channels);
    return;
  }
  const PreciseFormat format{
      layout.samples == SampleType::U16 ? PreciseSamples::U16 : PreciseSamples::Float,
      layout.channels, layout.range};
  process_precise(adjustment.precise, format, src, dst, pixel_count);
}
