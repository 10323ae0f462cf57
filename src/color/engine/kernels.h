// SPDX-License-Identifier: GPL-3.0-or-later
// The fast kernels, built once per instruction set (kernels_*.cpp).
#pragma once

#include "color/engine/engine.h"

// How far from an integer the green offset h must lie for the table to hold
// floor(h) (see build_green_rows in engine.cpp).
constexpr double GREEN_TABLE_MARGIN = 0x1p-14 + 1e-12;

// Green in double, as the certified kernels evaluate it:
// ((y - R*KR) - B*KB) * INVERSE_KG, the double nearest 1/KG. Each double
// operation errs by at most 2^-53 of its result: R*KR < 77, B*KB < 30, the
// differences < 562, the quotient < 957, so the numerator errs by at most
// (77 + 562 + 562 + 30) 2^-53 < 1.4e-13; the quotient then by 1.4e-13 / KG,
// plus 957 * 2^-53 for the reciprocal's rounding and as much for the
// product's, below 5e-13 in all; the model's own three extended roundings add
// below 1e-15. Farther than GREEN_QUOTIENT_MARGIN from an integer (or below
// -2, where everything clamps to 0) the truncation is decided.
constexpr double INVERSE_KG = 1.0 / KG;
constexpr double GREEN_QUOTIENT_MARGIN = 1e-11;

// The certified green offset by the deltas R - Ro and B - Bo (see
// build_delta_table in engine.cpp), or GREEN_UNDECIDED where the table does
// not decide them or they lie outside it.
inline int green_offset_by_delta(const PreparedSettings& p, int delta_red, int delta_blue) {
  const unsigned i = static_cast<unsigned>(delta_red - p.delta_red_low);
  const unsigned j = static_cast<unsigned>(delta_blue - p.delta_blue_low);
  if (i >= static_cast<unsigned>(p.delta_red_count) ||
      j >= static_cast<unsigned>(p.delta_blue_count))
    return GREEN_UNDECIDED;
  return p.green_by_delta[i * static_cast<unsigned>(p.delta_blue_count) + j];
}

#define QUORVANT_DECLARE_KERNELS(ns)                                                              \
  namespace ns {                                                                                  \
  void tables(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n, int bpp);    \
  void certified(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n, int bpp); \
  void green_rows(PreparedSettings* p, int first_red, int last_red);                              \
  }

QUORVANT_DECLARE_KERNELS(kernels_baseline)
QUORVANT_DECLARE_KERNELS(kernels_avx2)
