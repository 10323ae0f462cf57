// SPDX-License-Identifier: GPL-3.0-or-later
// The precise form's kernels, one set per instruction set
// (precise_kernels_*.cpp): the baseline set is the plain loops
// (precise_kernels_loops.inc), the AVX2 set the same float operations in
// intrinsics, eight or sixteen pixels a step, with the loops for what is
// left over. Every set gives the same bits, since none fuses a multiply and
// an add (tests/unit/precise_kernels_test.cpp holds them to it).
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
