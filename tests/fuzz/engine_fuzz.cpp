// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: random buffers, lengths, bpp, settings (knife edges
// aimed at, out-of-range values too), engine paths and thread counts through
// the fast engine, each checked byte for byte against the reference
// transform. Input layout:
//   byte 0: bit 0 bpp (3 or 4), bits 1-3 threads - 1, bit 4 path (baseline
//           or AVX2), bit 5 in place, bits 6-7 how the temperature is read
//   bytes 1-8: temperature material, byte 9: angle, byte 10: exposure
//   the rest: pixels (whole pixels only)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "color/band_pipeline.h"
#include "color/engine/engine.h"
#include "color/parallel.h"
#include "color/transform.h"

namespace {

constexpr size_t HEADER = 11;

double temperature_of(int kind, const uint8_t* bytes, int angle) {
  uint64_t bits = 0;
  std::memcpy(&bits, bytes, sizeof bits);
  const double unit = static_cast<double>(bits >> 11) * 0x1p-53;  // [0, 1)
  switch (kind) {
    case 0:
      return unit * 2 - 1;
    case 1: {
      // A whole number of levels for Kv or Ku, nudged by a few units of the
      // last places: where the certified path decides by its error bounds.
      const ChromaShift shift = make_chroma_shift(angle);
      const double per_unit = 50 * ((bits & 1) ? shift.s : shift.c);
      const double levels = std::round((unit * 2 - 1) * per_unit);
      const double nudge = static_cast<double>(static_cast<int8_t>(bits >> 8)) *
                           std::ldexp(1.0, -static_cast<int>((bits >> 16) % 60));
      return std::fmax(-1.0, std::fmin(1.0, levels / per_unit + nudge));
    }
    case 2: {
      double raw;
      std::memcpy(&raw, &bits, sizeof raw);
      return raw;  // anything, NaN and out of range included
    }
    default:
      return (bits & 1) ? 0.0 : std::ldexp(unit, -static_cast<int>((bits >> 1) % 1100));
  }
}

WorkerPool& pool_of(unsigned threads) {
  static std::unique_ptr<WorkerPool> pools[8];
  if (!pools[threads - 1]) pools[threads - 1] = std::make_unique<WorkerPool>(threads);
  return *pools[threads - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HEADER) return 0;
  const int bpp = (data[0] & 1) ? 4 : 3;
  const unsigned threads = 1 + ((data[0] >> 1) & 7);
  const EnginePath path = (data[0] & 0x10) ? EnginePath::Avx2 : EnginePath::Baseline;
  const bool in_place = (data[0] & 0x20) != 0;
  const int kind = data[0] >> 6;
  TemperatureVals settings;
  settings.angle = kind == 2 ? static_cast<int8_t>(data[9]) : 1 + data[9] % 89;
  settings.exposure = kind == 2 ? static_cast<int8_t>(data[10]) : data[10] % 101 - 50;
  settings.temperature = temperature_of(kind, data + 1, settings.angle);
  const size_t pixels = (size - HEADER) / static_cast<size_t>(bpp);
  const std::vector<uint8_t> src(data + HEADER, data + HEADER + pixels * bpp);

  std::vector<uint8_t> expected = src;
  const ChromaShift shift = make_chroma_shift(settings.angle);
  for (size_t i = 0; i < pixels; ++i)
    transform_pixel(&src[i * bpp], &expected[i * bpp], shift, settings.temperature,
                    settings.exposure);

  force_engine_path(path);
  const auto prepared = prepare_settings(settings);
  std::vector<uint8_t> out = in_place ? src : std::vector<uint8_t>(src.size(), 0x5a);
  adjust_in_parallel(*prepared, in_place ? out.data() : src.data(), out.data(), pixels, bpp,
                     pool_of(threads));
  if (out != expected) {
    std::fprintf(stderr, "mismatch: t=%.17g a=%d e=%d bpp=%d threads=%u path=%s in_place=%d\n",
                 settings.temperature, settings.angle, settings.exposure, bpp, threads,
                 engine_path_name(resolved_engine_path()), in_place);
    std::abort();
  }
  return 0;
}
