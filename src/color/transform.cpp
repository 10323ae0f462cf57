// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/transform.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "color/engine/portable.h"

int clamp_byte(int v) {
  if (v < 0) return 0;
  if (v > 255) return 255;
  return v;
}

// The model needs a 64-bit significand for every intermediate. Where long
// double is the x87 format it is used directly; elsewhere the software
// arithmetic gives the same bytes.
#if LDBL_MANT_DIG != 64

double angle_radians(int angle) { return angle_radians_portable(angle); }
ChromaShift make_chroma_shift(int angle) { return make_chroma_shift_portable(angle); }
void rgb_to_yuv(const uint8_t* rgb, YuvPixel* out) { rgb_to_yuv_portable(rgb, out); }
void adjust_pixel(YuvPixel* pixel, const ChromaShift& shift, double temperature, int exposure) {
  adjust_pixel_portable(pixel, shift, temperature, exposure);
}
void yuv_to_rgb(const YuvPixel& pixel, uint8_t* rgb) { yuv_to_rgb_portable(pixel, rgb); }
void transform_pixel(const uint8_t* rgb_in, uint8_t* rgb_out, const ChromaShift& shift,
                     double temperature, int exposure) {
  transform_pixel_portable(rgb_in, rgb_out, shift, temperature, exposure);
}

#else

static_assert(std::numeric_limits<long double>::digits == 64, "x87 extended long double");
using Extended = long double;

// Truncation toward zero that is defined for every input. Within the
// documented settings the sums stay between -400 and 700; anything beyond
// (or NaN, from settings no caller should pass) is pinned first so that the
// conversion to int can never be undefined. Pinning does not change the
// clamped byte: everything at or above 256 clamps to 255, at or below -1 to 0.
static int truncate_to_int(Extended value) {
  if (!(value > -1024.0L)) return -1024;  // also catches NaN
  if (value > 1024.0L) return 1024;
  return static_cast<int>(value);
}

double angle_radians(int angle) {
  const Extended theta =
      (static_cast<Extended>(angle) / static_cast<Extended>(DEGREES_PER_HALF_TURN)) *
      static_cast<Extended>(PI);
  return static_cast<double>(theta);
}

ChromaShift make_chroma_shift(int angle) {
  const double theta = angle_radians(angle);
  return ChromaShift{std::cos(theta), std::sin(theta)};
}

void rgb_to_yuv(const uint8_t* rgb, YuvPixel* out) {
  const Extended r = rgb[0];
  const Extended g = rgb[1];
  const Extended b = rgb[2];
  out->y = static_cast<float>((r * static_cast<Extended>(KR) + g * static_cast<Extended>(KG)) +
                              b * static_cast<Extended>(KB));
  out->v = static_cast<float>(r - static_cast<Extended>(out->y));
  out->u = static_cast<float>(b - static_cast<Extended>(out->y));
}

void adjust_pixel(YuvPixel* pixel, const ChromaShift& shift, double temperature, int exposure) {
  const Extended t = temperature;
  const Extended scale = SHIFT_SCALE;
  pixel->u = static_cast<float>(static_cast<Extended>(pixel->u) -
                                (static_cast<Extended>(shift.c) * scale) * t);
  pixel->v = static_cast<float>(static_cast<Extended>(pixel->v) +
                                (static_cast<Extended>(shift.s) * scale) * t);
  pixel->y = static_cast<float>(static_cast<Extended>(exposure) + static_cast<Extended>(pixel->y));
}

void yuv_to_rgb(const YuvPixel& pixel, uint8_t* rgb) {
  const Extended y = pixel.y;
  const int r = clamp_byte(truncate_to_int(static_cast<Extended>(pixel.v) + y));
  const int b = clamp_byte(truncate_to_int(static_cast<Extended>(pixel.u) + y));
  // Green is solved from the luma after red and blue are clamped, so whatever
  // the clamp cut off is carried into green.
  const Extended g = ((y - static_cast<Extended>(r) * static_cast<Extended>(KR)) -
                      static_cast<Extended>(b) * static_cast<Extended>(KB)) /
                     static_cast<Extended>(KG);
  rgb[0] = static_cast<uint8_t>(r);
  rgb[1] = static_cast<uint8_t>(clamp_byte(truncate_to_int(g)));
  rgb[2] = static_cast<uint8_t>(b);
}

void transform_pixel(const uint8_t* rgb_in, uint8_t* rgb_out, const ChromaShift& shift,
                     double temperature, int exposure) {
  YuvPixel pixel;
  rgb_to_yuv(rgb_in, &pixel);
  adjust_pixel(&pixel, shift, temperature, exposure);
  yuv_to_rgb(pixel, rgb_out);
}

#endif
