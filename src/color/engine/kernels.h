// The fast kernels, built once per instruction set (kernels_*.cpp).
#pragma once

#include "color/engine/engine.h"

// How far from an integer the green offset h must lie for the table to hold
// floor(h) (see build_green_rows in engine.cpp).
constexpr double GREEN_TABLE_MARGIN = 0x1p-14 + 1e-12;

#define QUORVANT_DECLARE_KERNELS(ns)                                                              \
  namespace ns {                                                                                  \
  void tables(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n, int bpp);    \
  void certified(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n, int bpp); \
  void green_rows(PreparedSettings* p, int first_red, int last_red);                              \
  }

QUORVANT_DECLARE_KERNELS(kernels_baseline)
QUORVANT_DECLARE_KERNELS(kernels_avx2)
