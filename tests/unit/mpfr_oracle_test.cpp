// SPDX-License-Identifier: GPL-3.0-or-later
// The colour model computed a third way: MPFR at 64-bit precision, rounding
// to nearest, with the model's float stores as correctly rounded
// conversions. An oracle independent of both the x87 unit and the software
// arithmetic, on random colours and settings.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <random>

#include "color/engine/portable.h"
#include "color/transform.h"

namespace {

// One 64-bit-significand value; each operation rounds once to nearest.
struct Ext {
  mpfr_t x;
  // A fresh value is NaN until something is stored in it, so a, c and d in the model are written
  // before they are read.
  Ext() { mpfr_init2(x, 64); }
  // A double's 53 bits fit in 64, so this conversion is exact and adds no rounding of its own.
  explicit Ext(double v) : Ext() { mpfr_set_d(x, v, MPFR_RNDN); }
  ~Ext() { mpfr_clear(x); }
  // A copy would share the same MPFR storage, and both destructors would free it.
  Ext(const Ext&) = delete;
  Ext& operator=(const Ext&) = delete;
};

// Rounds once, straight from 64 bits to float. Going through double could round twice and give
// another result at a tie.
float to_float(const Ext& e) { return mpfr_get_flt(e.x, MPFR_RNDN); }
// Drops the fraction towards zero, as a C cast does: 254.9 gives 254 and -0.7 gives 0.
long truncated(const Ext& e) { return mpfr_get_si(e.x, MPFR_RNDZ); }
int clamped(long v) { return v < 0 ? 0 : v > 255 ? 255 : int(v); }

// Takes luma y and the differences v = red - y and u = blue - y, shifts them, adds the exposure to
// y and converts back. Each operation rounds, so the order of the steps is part of the result and
// can't be rearranged as algebra would allow.
void model(const uint8_t* in, uint8_t* out, const ChromaShift& shift, double t, int e) {
  Ext r(in[0]), g(in[1]), b(in[2]), a, c, d;
  mpfr_mul_d(a.x, r.x, KR, MPFR_RNDN);
  mpfr_mul_d(c.x, g.x, KG, MPFR_RNDN);
  mpfr_add(a.x, a.x, c.x, MPFR_RNDN);
  mpfr_mul_d(c.x, b.x, KB, MPFR_RNDN);
  mpfr_add(a.x, a.x, c.x, MPFR_RNDN);
  float y = to_float(a);
  // Uses y as already rounded to float, not the wider sum still in a.
  mpfr_sub_d(a.x, r.x, y, MPFR_RNDN);
  float v = to_float(a);
  mpfr_sub_d(a.x, b.x, y, MPFR_RNDN);
  float u = to_float(a);

  Ext cs(shift.c), sn(shift.s);
  // Scale first, then temperature: another grouping could round differently in the last bit.
  mpfr_mul_d(a.x, cs.x, SHIFT_SCALE, MPFR_RNDN);
  mpfr_mul_d(a.x, a.x, t, MPFR_RNDN);
  Ext uu(u);
  mpfr_sub(d.x, uu.x, a.x, MPFR_RNDN);
  u = to_float(d);
  mpfr_mul_d(a.x, sn.x, SHIFT_SCALE, MPFR_RNDN);
  mpfr_mul_d(a.x, a.x, t, MPFR_RNDN);
  Ext vv(v);
  mpfr_add(d.x, vv.x, a.x, MPFR_RNDN);
  v = to_float(d);
  Ext ee(e);
  mpfr_add_d(d.x, ee.x, y, MPFR_RNDN);
  y = to_float(d);

  Ext yy(y);
  mpfr_add_d(d.x, yy.x, v, MPFR_RNDN);
  const int ro = clamped(truncated(d));
  mpfr_add_d(d.x, yy.x, u, MPFR_RNDN);
  const int bo = clamped(truncated(d));
  // Green is solved from red and blue after truncation and clamping, so they must be final first.
  // If red came to 270, green is worked out with 255.
  Ext red(ro), blue(bo);
  mpfr_mul_d(a.x, red.x, KR, MPFR_RNDN);
  mpfr_sub(d.x, yy.x, a.x, MPFR_RNDN);
  mpfr_mul_d(a.x, blue.x, KB, MPFR_RNDN);
  mpfr_sub(d.x, d.x, a.x, MPFR_RNDN);
  mpfr_div_d(d.x, d.x, KG, MPFR_RNDN);
  out[0] = uint8_t(ro);
  out[1] = uint8_t(clamped(truncated(d)));
  out[2] = uint8_t(bo);
}

TEST(MpfrOracle, ReferenceAndSoftwareArithmeticAgreeWithIt) {
  std::mt19937 generator(64);
  std::uniform_real_distribution<double> temperature(-1.0, 1.0);
  std::uniform_int_distribution<int> angle(1, 89), exposure(-50, 50), byte(0, 255);
  for (int i = 0; i < 200000; ++i) {
    // A random draw would hardly ever hit exactly 0, so every fifth temperature is set to it, and
    // every third exposure below.
    const double t = i % 5 == 0 ? 0.0 : temperature(generator);
    const int a = angle(generator), e = i % 3 == 0 ? 0 : exposure(generator);
    // Braces evaluate left to right, so the fixed seed gives the same colours on each run.
    const uint8_t in[3] = {uint8_t(byte(generator)), uint8_t(byte(generator)),
                           uint8_t(byte(generator))};
    const ChromaShift shift = make_chroma_shift(a);
    uint8_t oracle[3], reference[3], portable[3];
    model(in, oracle, shift, t, e);
    transform_pixel(in, reference, shift, t, e);
    transform_pixel_portable(in, portable, shift, t, e);
    const auto same = [](const uint8_t* x, const uint8_t* y) {
      return x[0] == y[0] && x[1] == y[1] && x[2] == y[2];
    };
    ASSERT_TRUE(same(oracle, reference)) << "reference, t=" << t << " a=" << a << " e=" << e;
    ASSERT_TRUE(same(oracle, portable)) << "portable, t=" << t << " a=" << a << " e=" << e;
  }
}

}  // namespace
