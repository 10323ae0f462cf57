// SPDX-License-Identifier: GPL-3.0-or-later
// The per-pixel colour model: 8-bit RGB to luma and two plain colour
// differences, the temperature/exposure adjustment, and back to 8-bit RGB.
//
// This is the straightforward form of the arithmetic: intermediates carry a
// 64-bit significand (x87 extended), stores into YuvPixel round to float,
// conversions to integers truncate. Faster code must match it byte for byte.
#pragma once

#include <cstdint>

struct YuvPixel {
  float y;  // luma, 0..255 scale
  float u;  // blue minus luma
  float v;  // red minus luma
};

struct ChromaShift {
  double c;  // cosine of the adjustment angle
  double s;  // sine of the adjustment angle
};

// BT.601 luma weights, exactly as 64-bit doubles: their exact sum is
// 1 - 3 * 2^-56, and results depend on that.
constexpr double KR = 0.299;
constexpr double KG = 0.587;
constexpr double KB = 0.114;
constexpr double SHIFT_SCALE = 50.0;
constexpr double DEGREES_PER_HALF_TURN = 180.0;
constexpr double PI = 3.141592653589793;

int clamp_byte(int v);

// The angle in radians as the model computes it: (angle / 180) * pi with
// extended intermediates, then rounded to a double.
double angle_radians(int angle);

ChromaShift make_chroma_shift(int angle);

void rgb_to_yuv(const uint8_t* rgb, YuvPixel* out);

void adjust_pixel(YuvPixel* pixel, const ChromaShift& shift, double temperature, int exposure);

void yuv_to_rgb(const YuvPixel& pixel, uint8_t* rgb);

// All three steps on one pixel: rgb_in and rgb_out may be the same bytes.
void transform_pixel(const uint8_t* rgb_in, uint8_t* rgb_out, const ChromaShift& shift,
                     double temperature, int exposure);
