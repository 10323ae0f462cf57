// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/light_setting.h"

#include "batch/run/auto_setting.h"
#include "color/light.h"
#include "shell/light_choice.h"

// Turns a recorded light into batch settings and into the text that reports them. Both functions
// call light_outcome with the same light and ANGLE_DEFAULT, so the words name the temperature and
// angle that are applied.
TemperatureVals light_settings(const RecordedLight& light, int exposure) {
  const NeutralSetting setting = light_outcome(light.kelvin, light.intended, ANGLE_DEFAULT).setting;
  return {setting.temperature, setting.angle, exposure};
}

std::string light_setting_text(const RecordedLight& light) {
  const NeutralSetting setting = light_outcome(light.kelvin, light.intended, ANGLE_DEFAULT).setting;
  return "light " + light_text(light) + ": " +
         auto_setting_text(light_correction(light.kelvin, light.intended), setting);
}
