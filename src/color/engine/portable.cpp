// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/engine/portable.h"

#include <cmath>

#include "color/engine/soft_extended.h"

namespace {

SoftExtended ext(double value) { return soft_from_double(value); }

// Takes an int, so a channel has to be truncated before it is clamped: 255.9 becomes 255, and 300
// also ends at 255.
int clamp_to_byte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

double angle_radians_portable(int angle) {
  // Divides before multiplying; both steps round in extended precision, so swapping them could
  // change the last bit of the double.
  return soft_to_double(soft_mul(soft_div(ext(angle), ext(DEGREES_PER_HALF_TURN)), ext(PI)));
}

ChromaShift make_chroma_shift_portable(int angle) {
  const double theta = angle_radians_portable(angle);
  // Only the angle is soft arithmetic; cosine and sine come from the C++ library in double.
  return ChromaShift{std::cos(theta), std::sin(theta)};
}

void rgb_to_yuv_portable(const uint8_t* rgb, YuvPixel* out) {
  const SoftExtended r = ext(rgb[0]);
  const SoftExtended g = ext(rgb[1]);
  const SoftExtended b = ext(rgb[2]);
  out->y = soft_to_float(
      soft_add(soft_add(soft_mul(r, ext(KR)), soft_mul(g, ext(KG))), soft_mul(b, ext(KB))));
  // Both differences use the luma already rounded to float, so its rounding error carries into v
  // and u.
  out->v = soft_to_float(soft_sub(r, ext(out->y)));
  out->u = soft_to_float(soft_sub(b, ext(out->y)));
}

void adjust_pixel_portable(YuvPixel* p, const ChromaShift& shift, double temperature,
                           int exposure) {
  const SoftExtended t = ext(temperature);
  const SoftExtended scale = ext(SHIFT_SCALE);
  // The product order fixes the roundings: shift by scale, then by temperature, with float
  // rounding only after the sum.
  p->u = soft_to_float(soft_sub(ext(p->u), soft_mul(soft_mul(ext(shift.c), scale), t)));
  p->v = soft_to_float(soft_add(ext(p->v), soft_mul(soft_mul(ext(shift.s), scale), t)));
  p->y = soft_to_float(soft_add(ext(exposure), ext(p->y)));
}

void yuv_to_rgb_portable(const YuvPixel& p, uint8_t* rgb) {
  const SoftExtended y = ext(p.y);
  const int ro = clamp_to_byte(soft_truncate(soft_add(ext(p.v), y)));
  const int bo = clamp_to_byte(soft_truncate(soft_add(ext(p.u), y)));
  // Solves the luma sum for green using the clamped bytes: a red of 300 counts as 255 here, which
  // raises green.
  const SoftExtended green = soft_div(
      soft_sub(soft_sub(y, soft_mul(ext(ro), ext(KR))), soft_mul(ext(bo), ext(KB))), ext(KG));
  rgb[0] = static_cast<uint8_t>(ro);
  rgb[1] = static_cast<uint8_t>(clamp_to_byte(soft_truncate(green)));
  rgb[2] = static_cast<uint8_t>(bo);
}

void transform_pixel_portable(const uint8_t* rgb_in, uint8_t* rgb_out, const ChromaShift& shift,
                              double temperature, int exposure) {
  // All input bytes are read before any output is written, so both pointers may name the same
  // pixel.
  YuvPixel pixel;
  rgb_to_yuv_portable(rgb_in, &pixel);
  adjust_pixel_portable(&pixel, shift, temperature, exposure);
  yuv_to_rgb_portable(pixel, rgb_out);
}
