// SPDX-License-Identifier: GPL-3.0-or-later
// How much the dialogs' gray picker reads around the clicked point, as
// GIMP's own color picker offers it: one pixel, or with "Sample average"
// the square of the given radius. Kept apart from the three settings, so
// that their stored block and the procedure's arguments stay as scripts
// know them.
#pragma once

#include <cstdint>

#include "core/neutral_controls.h"

// The 8-byte block GIMP 2.10 keeps under SAMPLE_DATA_KEY: both fields are
// whole 32-bit numbers, so it has no padding.
struct SampleSize {
  int32_t average;  // 1 to average a square, 0 for the one clicked pixel
  int32_t radius;   // the square's, SAMPLE_RADIUS_MIN..RADIUS_MAX
};

// The picker's size before this choice existed: a 7 x 7 square.
constexpr SampleSize DEFAULT_SAMPLE_SIZE = {1, RADIUS_DEFAULT};

constexpr bool sample_size_in_range(const SampleSize& size) {
  return (size.average == 0 || size.average == 1) && size.radius >= SAMPLE_RADIUS_MIN &&
         size.radius <= RADIUS_MAX;
}

// The radius the shared sampling code takes: 0 reads the clicked pixel alone.
constexpr int sampled_radius(const SampleSize& size) { return size.average ? size.radius : 0; }
