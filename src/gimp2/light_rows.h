// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's Light and Intended rows (shell/light_choice.h): each a choice
// of the usual light sources beside a kelvin field. A change by the user on
// either sets the temperature and angle that make the photo look taken
// under the intended light instead, through the sliders as a pick does
// (setting_line.h), with the line of what the setting cannot reach. The
// rows open at daylight, apply nothing until changed, and are not
// remembered: what is kept is the setting they made.
#pragma once

#include <gtk/gtk.h>

#include "core/settings.h"
#include "gimp2/setting_line.h"

// Adds the rows to `table` at `first_row` and the row after it, in the
// sliders' columns: label, choice, field. They live as long as `dialog`.
void add_light_rows(GtkWidget* dialog, GtkTable* table, int first_row,
                    const TemperatureVals* settings, SettingLine* line);
