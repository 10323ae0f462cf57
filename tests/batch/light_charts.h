// SPDX-License-Identifier: GPL-3.0-or-later
// Grey charts under black bodies, by the tests' own light arithmetic
// (light_reference.h), and how much cast is left on them, for the --light
// tests of every route.
#pragma once

#include <vector>

#include "batch_support.h"

// Greys 100 to 170 in patches of 16 x 16 under a black body of `kelvin`
// (0: daylight), in 8 bits, rounded.
Pixels lit_chart(double kelvin);
// The same in 16 bits, from the unrounded arithmetic.
Image16 lit_chart16(double kelvin);

// Greys in a ramp with a little colour, `width` x `height`, under a black
// body of `kelvin`: a picture with greys in it, which --auto accepts.
Pixels lit_greys(int width, int height, double kelvin);

// Samples as levels of 0..255, RGB.
std::vector<double> levels(const Pixels& pixels);
std::vector<double> levels(const Image16& image);

// The mean over pixels of the distance between their casts, (B - Y, R - Y),
// and those of `reference` (none: grey), in levels.
double cast_left(const std::vector<double>& rgb, const std::vector<double>* reference = nullptr);

// "--light K: cast on the greys B levels, after A (A/B)", printed, and A/B.
double report_cast_left(const char* what, double before, double after);
