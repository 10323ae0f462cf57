// SPDX-License-Identifier: GPL-3.0-or-later
// The operation's properties as the colour library's settings record: what
// the temperature means after a trip through an XCF file, and what happens
// to values no caller should pass. Kept apart from the GEGL glue so that the
// tests can check it on every value without loading GEGL.
#pragma once

#include <cstdint>

#include "core/settings.h"
#include "shell/operation.h"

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
