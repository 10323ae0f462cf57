// SPDX-License-Identifier: GPL-3.0-or-later
// The colour model with the extended-precision steps done in software: the
// same bytes as the x87 reference on any processor. Used as the reference
// where long double is not the x87 format, and tested against it on x86.
#pragma once

#include <cstdint>

#include "color/transform.h"

double angle_radians_portable(int angle);
ChromaShift make_chroma_shift_portable(int angle);
void rgb_to_yuv_portable(const uint8_t* rgb, YuvPixel* out);
void adjust_pixel_portable(YuvPixel* pixel, const ChromaShift& shift, double temperature,
                           int exposure);
void yuv_to_rgb_portable(const YuvPixel& pixel, uint8_t* rgb);
void transform_pixel_portable(const uint8_t* rgb_in, uint8_t* rgb_out, const ChromaShift& shift,
                              double temperature, int exposure);
