// SPDX-License-Identifier: GPL-3.0-or-later
// --light: the setting that makes photos taken under one light look taken
// under another, the same for every file, and the words its lines give it.
#pragma once

#include <string>

#include "batch/record/result_record.h"
#include "core/settings.h"

// The temperature and angle light_outcome finds at the default angle, with
// the exposure given on the command line.
TemperatureVals light_settings(const RecordedLight& light, int exposure);

// "light 4000 K to daylight: temperature 0.23, angle 41" and, when the
// setting cannot remove all of the light's cast, what is left of it in
// parentheses, as --auto's words say it.
std::string light_setting_text(const RecordedLight& light);
