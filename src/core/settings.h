// SPDX-License-Identifier: GPL-3.0-or-later
// The settings record shared by the run handler, the dialog and the pixel
// code, with its ranges and defaults in one place.
#pragma once

#include <cstddef>
#include <cstdint>

#define PLUG_IN_PROC "quorvant-temperature"

struct TemperatureVals {
  double temperature;  // -1.0 .. 1.0; positive warms, negative cools
  int32_t angle;       // degrees, 1 .. 89: direction of the shift in the (u, v) plane
  int32_t exposure;    // luma levels on the 0..255 scale, -50 .. 50
};

// GIMP keeps the record as a raw 16-byte block: double at 0, angle at 8,
// exposure at 12, host byte order, no header. Stored blocks depend on this.
static_assert(sizeof(TemperatureVals) == 16, "stored settings block is 16 bytes");
static_assert(offsetof(TemperatureVals, angle) == 8, "angle at offset 8");
static_assert(offsetof(TemperatureVals, exposure) == 12, "exposure at offset 12");

constexpr double TEMPERATURE_MIN = -1.0;
constexpr double TEMPERATURE_MAX = 1.0;
constexpr double TEMPERATURE_DEFAULT = 0.0;
constexpr int32_t ANGLE_MIN = 1;
constexpr int32_t ANGLE_MAX = 89;
constexpr int32_t ANGLE_DEFAULT = 30;
constexpr int32_t EXPOSURE_MIN = -50;
constexpr int32_t EXPOSURE_MAX = 50;
constexpr int32_t EXPOSURE_DEFAULT = 0;

constexpr TemperatureVals DEFAULT_VALS = {TEMPERATURE_DEFAULT, ANGLE_DEFAULT, EXPOSURE_DEFAULT};

// True when every field lies in its documented range (and the temperature is
// a number at all: NaN fails both comparisons).
constexpr bool settings_in_range(const TemperatureVals& v) {
  return v.temperature >= TEMPERATURE_MIN && v.temperature <= TEMPERATURE_MAX &&
         v.angle >= ANGLE_MIN && v.angle <= ANGLE_MAX && v.exposure >= EXPOSURE_MIN &&
         v.exposure <= EXPOSURE_MAX;
}
