// SPDX-License-Identifier: GPL-3.0-or-later
// Software arithmetic with a 64-bit significand, rounding to nearest even:
// the x87 extended format's arithmetic, for processors and compilers that
// have no such format (aarch64's long double has 113 bits, MSVC's has 53).
// Only what the colour model needs: conversions, + - * /, and rounding to
// float, double and integer. The exponent is a plain int, wider than the
// x87's, which changes nothing for values the model meets.
#pragma once

#include <cstdint>

struct SoftExtended {
  bool negative = false;
  int32_t exponent = 0;      // value = significand * 2^exponent
  uint64_t significand = 0;  // top bit set, or 0 for zero
};

SoftExtended soft_from_double(double value);
SoftExtended soft_add(SoftExtended a, SoftExtended b);
SoftExtended soft_sub(SoftExtended a, SoftExtended b);
SoftExtended soft_mul(SoftExtended a, SoftExtended b);
SoftExtended soft_div(SoftExtended a, SoftExtended b);
float soft_to_float(SoftExtended x);    // round to nearest even, subnormals included
double soft_to_double(SoftExtended x);  // round to nearest even (normal range)
// Truncation toward zero, pinned to [-1024, 1024] like the reference.
int soft_truncate(SoftExtended x);
