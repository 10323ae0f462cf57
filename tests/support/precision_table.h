// SPDX-License-Identifier: GPL-3.0-or-later
// One table of cases for every precision GIMP 3 offers (GIMP's own list of
// them, asked at run time), run inside a GIMP 3 session the shell's tests
// already start, and checked here against an independent evaluation of
// the model in long double:
// - a 4096-step ramp (grey from 0 to 1, grey from 0 to 4, and a colourful
//   one), adjusted: every value within one step of the image's precision of
//   the model's result (on 8-bit non-linear and perceptual images, the exact
//   8-bit model's bytes), at least 90 % of the grey ramp's distinct levels
//   as the image holds them kept, and on half, float and double images
//   values above 2.0 kept;
// - the same ramp at temperature 0 and exposure 0: unchanged within 1e-5 on
//   the 0..1 scale, relative above 1;
// - an 8-bit photo converted to the precision, adjusted and converted back
//   to 8 bits: within 2 levels of the exact 8-bit result (the same bytes at
//   8 bits non-linear and perceptual).
#pragma once

#include <string>
#include <vector>

#include "core/settings.h"
#include "fixtures.h"

// Python (GIMP's Gimp and Gegl): defines
//   qt_precision_table(out_dir, ways, photo_bytes, width, height, t, a, e)
// where ways is a list of (name, run) and run(image, layer, t, a, e)
// adjusts the layer and returns 'success' or what went wrong. It writes
// the pixels of every case into out_dir. No line needs indentation kept
// relative to the caller's.
extern const char PRECISION_TABLE_PYTHON[];

// The Python call for `ways` (a Python expression) on `photo`, RGB.
std::string precision_table_call(const std::string& out_dir, const std::string& ways,
                                 const Fixture& photo, const TemperatureVals& settings);

// Checks every precision of the way's cases in out_dir (GoogleTest
// expectations) and prints what each precision gives.
void check_precision_table(const std::string& out_dir, const std::string& way, const Fixture& photo,
                           const TemperatureVals& settings);

// Checks that two ways give the same pixels, or within one step of the
// image's precision, and prints where and by how much they differ.
void check_ways_agree(const std::string& out_dir, const std::string& way,
                      const std::string& other_way);

// The model on R'G'B' values on the 0..1 scale, evaluated step by step in
// long double; clamped as for integer samples when `clamped`.
void model_on_unit_scale(const double* in, long double* out, const TemperatureVals& settings,
                         bool clamped);

// The precisions the table ran, by GIMP's names ("u16-non-linear", ...).
std::vector<std::string> table_precisions(const std::string& out_dir);
