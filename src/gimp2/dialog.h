// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog of an interactive run.
#pragma once

#include <libgimp/gimp.h>

#include "core/settings.h"

// Shows "Temperature" with its preview and three sliders, which edit
// `settings` in place. True when the user pressed OK.
bool temperature_dialog(GimpDrawable* drawable, TemperatureVals* settings);
