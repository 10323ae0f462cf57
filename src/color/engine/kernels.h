// The fast kernels, built once per instruction set (kernels_*.cpp).
#pragma once

#include "color/engine/engine.h"

// How far from an integer the green offset h must lie for the table to hold
// floor(h) (see build_green_rows in engine.cpp).
constexpr double GREEN_TABLE_MARGIN = 0x1p-14 + 1e-12;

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
