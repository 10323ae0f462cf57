// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's Light and Intended rows under the sliders: a choice of the
// usual light sources beside a kelvin field each. Choosing a light, or
// typing its temperature, sets the temperature and angle that make a photo
// taken under it look taken under the intended one, as a slider change
// does; the line under the sliders says what that setting cannot reach.
// The rows open at daylight, GIMP's Reset puts them back there, and they
// are no part of the config: only the setting they make is kept.
#pragma once

#include <libgimp/gimpui.h>

#include "gimp3/setting_line.h"

// The two rows in a grid, for the dialog to pack.
GtkWidget* make_light_rows(GimpProcedureDialog* dialog, SettingLine* line);
