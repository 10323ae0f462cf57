// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/precise.h"

#include "color/engine/engine.h"
#include "color/engine/precise_kernels.h"
#include "color/transform.h"

// Reduces the settings to a few float offsets and weights once, in double precision, so the
// per-pixel work needs no trigonometry. The prepared struct is then passed with each buffer to a
// kernel chosen by engine path and sample type. It is only read there, so one preparation serves
// many calls.
PreciseSettings prepare_precise(const TemperatureVals& settings) {
  PreciseSettings p;
  p.settings = settings;
  const ChromaShift shift = make_chroma_shift(settings.angle);
  const double t = settings.temperature, e = settings.exposure;
  const double red = (SHIFT_SCALE * t * shift.s + e) / 255.0;
  const double blue = (e - SHIFT_SCALE * t * shift.c) / 255.0;
  p.red_offset = float(red);
  p.blue_offset = float(blue);
  // Keeps the luma change at e: at t = 1, angle 45, e = 0, red gains 35.4 levels, blue loses 35.4
  // and green loses about 11.1.
  p.green_offset = float((e / 255.0 - KR * red - KB * blue) / KG);
  p.green_exposure = float(e / 255.0 / KG);
  p.red_weight = float(KR / KG);
  p.blue_weight = float(KB / KG);
  return p;
}

void process_precise(const PreciseSettings& prepared, const PreciseFormat& format, const void* src,
                     void* dst, size_t pixel_count) {
  const bool avx2 = resolved_engine_path() == EnginePath::Avx2;
  if (format.samples == PreciseSamples::U16) {
    const auto* in = static_cast<const uint16_t*>(src);
    auto* out = static_cast<uint16_t*>(dst);
    avx2 ? precise_avx2::precise_u16(prepared, in, out, pixel_count, format.channels)
         : precise_baseline::precise_u16(prepared, in, out, pixel_count, format.channels);
    return;
  }
  const auto* in = static_cast<const float*>(src);
  auto* out = static_cast<float*>(dst);
  // Read for float samples only; the U16 branch has already returned, so Open has no effect there.
  const bool clamped = format.range == PreciseRange::Clamped;
  avx2 ? precise_avx2::precise_float(prepared, in, out, pixel_count, format.channels, clamped)
       : precise_baseline::precise_float(prepared, in, out, pixel_count, format.channels, clamped);
}
