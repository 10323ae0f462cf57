// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog of an interactive run.
#pragma once

#include <libgimp/gimp.h>

#include "core/settings.h"
#include "gimp2/precision.h"
#include "shell/sample_size.h"

// Shows "Temperature" with its preview, three sliders, which edit
// `settings` in place, and the Light rows, the picker and Auto that move
// them, with the picker's sample size, which it edits in `sample_size`.
// True when the user pressed OK. `precision` is the run's (nullptr for an
// 8-bit image).
bool temperature_dialog(GimpDrawable* drawable, const HighPrecision* precision,
                        TemperatureVals* settings, SampleSize* sample_size);
