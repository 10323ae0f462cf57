// SPDX-License-Identifier: GPL-3.0-or-later
// A photo as a camera balanced for daylight records it under another light,
// what Auto makes of it today and now, and how far two images lie apart.
#pragma once

#include <cstdint>
#include <vector>

#include "color/neutral.h"

// The multiplicative model: each channel decoded from sRGB to linear,
// multiplied by the light's linear-sRGB white at Y = 1 (light_white),
// encoded again, rounded and clipped as a camera's JPEG would be.
std::vector<uint8_t> lit_by(const std::vector<uint8_t>& rgb, double kelvin);

// The mean colour difference between two images of the same size: per
// pixel, the distance between their (B - Y, R - Y), in levels.
double colour_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// The adjustment at (temperature, angle), exposure 0.
std::vector<uint8_t> adjusted(const std::vector<uint8_t>& rgb, const NeutralSetting& setting);

// What Auto did before it judged the estimate: setting_for_cast of it,
// whatever it was. And what it does now: that, only where judge_estimate
// accepts the estimate; otherwise the image unchanged.
struct AutoResult {
  CastEstimate estimate;
  AutoVerdict verdict = AutoVerdict::Accepted;
  std::vector<uint8_t> today, now;
};
AutoResult run_auto(const std::vector<uint8_t>& rgb, int width, int height);
