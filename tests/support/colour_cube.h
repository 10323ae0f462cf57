// SPDX-License-Identifier: GPL-3.0-or-later
// The RGB colour cube and the reference transform over it, for the
// exactness tests (in-process and cross-compiled alike).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "color/transform.h"
#include "core/settings.h"
#include "parallel.h"

// Colours i * stride for i < 2^24 / stride, as RGB bytes (every colour for 1).
inline std::vector<uint8_t> cube_colours(size_t stride = 1) {
  std::vector<uint8_t> rgb;
  rgb.reserve(((size_t(1) << 24) / stride + 1) * 3);
  for (size_t c = 0; c < (size_t(1) << 24); c += stride) {
    rgb.push_back(uint8_t(c >> 16));
    rgb.push_back(uint8_t(c >> 8));
    rgb.push_back(uint8_t(c));
  }
  return rgb;
}

// The reference transform of RGB bytes, on all cores.
inline std::vector<uint8_t> reference_of(const std::vector<uint8_t>& rgb,
                                         const TemperatureVals& s) {
  std::vector<uint8_t> out(rgb.size());
  const ChromaShift shift = make_chroma_shift(s.angle);
  in_parallel(rgb.size() / 3, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i)
      transform_pixel(&rgb[i * 3], &out[i * 3], shift, s.temperature, s.exposure);
  });
  return out;
}
