// SPDX-License-Identifier: GPL-3.0-or-later
// The operation's properties as the colour library's settings record: what
// the temperature means after a trip through an XCF file, and what happens
// to values no caller should pass. Kept apart from the GEGL glue so that the
// tests can check it on every value without loading GEGL.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/settings.h"

// Six decimals: the finest step of a value a person or a script writes.
constexpr double TEMPERATURE_QUANTUM = 1e6;

// GIMP keeps a filter's double properties in single precision in an XCF
// file, so -0.6 comes back as -0.6000000238418579 and would render other
// bytes. Snapping to the nearest millionth brings every value of up to six
// decimals back to the very double that its decimal text parses to, before
// and after a save; such values (every dialog step among them) pass through
// unchanged, so the operation gives the plug-in's bytes for them.
inline double snap_temperature(double temperature) {
  if (!std::isfinite(temperature)) return TEMPERATURE_DEFAULT;
  if (temperature < TEMPERATURE_MIN) return TEMPERATURE_MIN;
  if (temperature > TEMPERATURE_MAX) return TEMPERATURE_MAX;
  // + 0.0 turns a snapped -0 into +0, so that "no change" is one record.
  return std::round(temperature * TEMPERATURE_QUANTUM) / TEMPERATURE_QUANTUM + 0.0;
}

inline int32_t clamp_setting(int value, int32_t lower, int32_t upper) {
  return value < lower ? lower : value > upper ? upper : value;
}

// GObject validates the properties against their ranges already; the clamps
// keep the engine on its documented ranges whatever reaches the operation.
inline TemperatureVals op_values(double temperature, int angle, int exposure) {
  return TemperatureVals{snap_temperature(temperature), clamp_setting(angle, ANGLE_MIN, ANGLE_MAX),
                         clamp_setting(exposure, EXPOSURE_MIN, EXPOSURE_MAX)};
}

inline bool same_values(const TemperatureVals& a, const TemperatureVals& b) {
  // Bitwise on the temperature: snapped values are never NaN, and -0 is gone.
  return a.temperature == b.temperature && a.angle == b.angle && a.exposure == b.exposure;
}
