// SPDX-License-Identifier: GPL-3.0-or-later
// The three settings on a GObject whose properties carry their names (GIMP
// 3's procedure config), read and written in one place. Inline, so that the
// shell library itself needs no GObject.
#pragma once

#include <glib-object.h>

#include "core/controls.h"
#include "core/settings.h"

inline TemperatureVals settings_from_config(GObject* config) {
  TemperatureVals settings = DEFAULT_VALS;
  g_object_get(config, TEMPERATURE_CONTROL.name, &settings.temperature, ANGLE_CONTROL.name,
               &settings.angle, EXPOSURE_CONTROL.name, &settings.exposure, nullptr);
  return settings;
}

inline void set_config_settings(GObject* config, const TemperatureVals& settings) {
  g_object_set(config, TEMPERATURE_CONTROL.name, settings.temperature, ANGLE_CONTROL.name,
               settings.angle, EXPOSURE_CONTROL.name, settings.exposure, nullptr);
}
