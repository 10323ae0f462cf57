// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's neutral controls: the gray picker beside the preview's own
// "Preview" toggle and the Auto button; the line under the sliders says
// what a pick or Auto could not remove, or why Auto left the setting
// alone. Both set the temperature and angle through their sliders'
// adjustments (setting_line.h) and read the drawable's own pixels, never
// the adjusted preview; the exposure is left alone.
#pragma once

#include <gtk/gtk.h>
#include <libgimp/gimp.h>

#include "core/settings.h"
#include "gimp2/precision.h"
#include "gimp2/setting_line.h"
#include "shell/sample_size.h"

// Adds the picker to the preview's controls and the Auto row to `box`,
// under the sliders, with the picker's "Sample average" toggle and radius
// at the row's end, which edit `sample_size`. The controls live as long as
// `dialog`; so must `precision` (nullptr for an 8-bit image) and
// `sample_size`.
void add_neutral_controls(GtkWidget* dialog, GtkWidget* preview, GtkBox* box,
                          GimpDrawable* drawable, const HighPrecision* precision,
                          const TemperatureVals* settings, SampleSize* sample_size,
                          SettingLine* line);
