// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/engine/soft_extended.h"

#include <cmath>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 u128;  // GCC and Clang on 64-bit targets

int top_bit(u128 m) {
  const auto high = static_cast<uint64_t>(m >> 64);
  if (high) return 127 - __builtin_clzll(high);
  return 63 - __builtin_clzll(static_cast<uint64_t>(m));
}

// Rounds negative? * m * 2^exponent to a 64-bit significand. The lowest bit
// of m may carry a sticky bit: every caller leaves at least two bits below
// the rounding position, so it only breaks ties, as it must.
SoftExtended round_to_64(bool negative, u128 m, int exponent) {
  SoftExtended r;
  if (m == 0) return r;
  r.negative = negative;
  const int top = top_bit(m);
  if (top <= 63) {
    r.significand = static_cast<uint64_t>(m) << (63 - top);
    r.exponent = exponent - (63 - top);
    return r;
  }
  const int drop = top - 63;
  u128 keep = m >> drop;
  const u128 rest = m & ((u128(1) << drop) - 1);
  const u128 half = u128(1) << (drop - 1);
  if (rest > half || (rest == half && (keep & 1))) ++keep;
  int e = exponent + drop;
  if (keep >> 64) {  // rounded up to 2^64
    keep >>= 1;
    ++e;
  }
  r.significand = static_cast<uint64_t>(keep);
  r.exponent = e;
  return r;
}

// Rounds |x| to `bits` significant bits, or to the grid 2^min_exponent when
// that is coarser (subnormals). Returns the integer k with |result| = k * 2^e.
uint64_t round_bits(SoftExtended x, int bits, int min_exponent, int* e) {
  const int top = 63 + x.exponent;  // position of the leading bit
  int lsb = top - (bits - 1);       // exponent of the last kept bit
  if (lsb < min_exponent) lsb = min_exponent;
  const int drop = lsb - x.exponent;
  *e = lsb;
  if (drop <= 0) return x.significand << -drop;
  if (drop > 64) return 0;  // below half of the smallest step
  const u128 m = x.significand;
  u128 keep = m >> drop;
  const u128 rest = m & ((u128(1) << drop) - 1);
  const u128 half = u128(1) << (drop - 1);
  if (rest > half || (rest == half && (keep & 1))) ++keep;
  return static_cast<uint64_t>(keep);
}

}  // namespace

SoftExtended soft_from_double(double value) {
  SoftExtended r;
  // Infinities and NaN have no place in the model (settings are checked
  // first); they become zero rather than undefined conversions.
  if (value == 0.0 || !std::isfinite(value)) return r;
  int e = 0;
  const double fraction = std::frexp(std::fabs(value), &e);  // [0.5, 1)
  r.negative = value < 0;
  // fraction * 2^64 is exact: at most 53 significant bits.
  r.significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
  r.exponent = e - 64;
  return r;
}

SoftExtended soft_add(SoftExtended a, SoftExtended b) {
  if (a.significand == 0) return b;
  if (b.significand == 0) return a;
  // Let a be the one of larger magnitude.
  if (b.exponent > a.exponent || (b.exponent == a.exponent && b.significand > a.significand)) {
    const SoftExtended t = a;
    a = b;
    b = t;
  }
  const u128 big = u128(a.significand) << 62;  // two spare bits on top, 62 guard bits below
  const int shift = a.exponent - b.exponent;
  u128 small = 0;
  if (shift < 62 + 64) {
    const u128 wide = u128(b.significand) << 62;
    small = wide >> shift;
    if ((small << shift) != wide) small |= 1;  // sticky
  } else {
    small = 1;  // only a sticky bit survives
  }
  // With a shift of 2 or more the sticky bit sits at least 60 bits below a's
  // lowest bit, so the subtraction cannot cancel far enough to expose it.
  const u128 m = a.negative == b.negative ? big + small : big - small;
  return round_to_64(a.negative, m, a.exponent - 62);
}

SoftExtended soft_sub(SoftExtended a, SoftExtended b) {
  b.negative = !b.negative;
  return soft_add(a, b);
}

SoftExtended soft_mul(SoftExtended a, SoftExtended b) {
  if (a.significand == 0 || b.significand == 0) return SoftExtended{};
  const u128 product = u128(a.significand) * b.significand;
  return round_to_64(a.negative != b.negative, product, a.exponent + b.exponent);
}

SoftExtended soft_div(SoftExtended a, SoftExtended b) {
  if (a.significand == 0) return SoftExtended{};
  // q = a * 2^64 / b lies in [2^63, 2^65); 62 more quotient bits and a sticky
  // bit from the last remainder make the rounding exact.
  const u128 dividend = u128(a.significand) << 64;
  const u128 q = dividend / b.significand;
  const u128 r = dividend % b.significand;
  const u128 more = (r << 62) / b.significand;
  const bool sticky = ((r << 62) % b.significand) != 0;
  const u128 m = (q << 62) | more | (sticky ? 1 : 0);
  return round_to_64(a.negative != b.negative, m, a.exponent - 64 - 62 - b.exponent);
}

namespace {

// Rounds to a binary format with `bits` significant bits whose smallest
// subnormal is 2^min_exponent. The rounded integer fits bits + 1 bits, so
// scaling it is exact.
template <typename Real>
Real soft_to(SoftExtended x, int bits, int min_exponent) {
  if (x.significand == 0) return x.negative ? -Real(0) : Real(0);
  int e = 0;
  const uint64_t k = round_bits(x, bits, min_exponent, &e);
  const Real magnitude = std::ldexp(static_cast<Real>(k), e);
  return x.negative ? -magnitude : magnitude;
}

}  // namespace

float soft_to_float(SoftExtended x) { return soft_to<float>(x, 24, -149); }

double soft_to_double(SoftExtended x) { return soft_to<double>(x, 53, -1074); }

int soft_truncate(SoftExtended x) {
  if (x.significand == 0) return 0;
  const int top = 63 + x.exponent;
  if (top >= 10) return x.negative ? -1024 : 1024;  // |x| >= 1024
  if (top < 0) return 0;                            // |x| < 1
  const int whole = static_cast<int>(x.significand >> (63 - top));
  return x.negative ? -whole : whole;
}
