// The fast kernels, built once per instruction set (kernels_*.cpp).
#pragma once

#include "color/engine/engine.h"

#define QUORVANT_DECLARE_KERNELS(ns)                                                              \
  namespace ns {                                                                                  \
  void tables(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n, int bpp);    \
  void certified(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n, int bpp); \
  }

QUORVANT_DECLARE_KERNELS(kernels_baseline)
QUORVANT_DECLARE_KERNELS(kernels_avx2)
