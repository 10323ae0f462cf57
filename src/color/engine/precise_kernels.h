// SPDX-License-Identifier: GPL-3.0-or-later
// The precise form's kernels, built once per instruction set
// (precise_kernels_*.cpp) from the same plain loops, which the compiler
// vectorizes: every build gives the same bits, since none fuses a multiply
// and an add.
#pragma once

#include <cstddef>
#include <cstdint>

#include "color/precise.h"

#define QUORVANT_DECLARE_PRECISE_KERNELS(ns)                                               \
  namespace ns {                                                                           \
  void precise_float(const PreciseSettings& p, const float* src, float* dst, size_t n,     \
                     int channels, bool clamped);                                          \
  void precise_u16(const PreciseSettings& p, const uint16_t* src, uint16_t* dst, size_t n, \
                   int channels);                                                          \
  }

QUORVANT_DECLARE_PRECISE_KERNELS(precise_baseline)
QUORVANT_DECLARE_PRECISE_KERNELS(precise_avx2)
