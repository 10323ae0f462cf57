// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog of an interactive run, built from the procedure's
// config.
#pragma once

#include <libgimp/gimp.h>

// Shows "Temperature" with its preview, opened on the middle of the
// selection or drawable, three spin scales, which edit config, and under
// them the Light rows, which set the temperature and angle for a light.
// True when the user pressed OK.
bool temperature_dialog(GimpProcedure* procedure, GimpProcedureConfig* config,
                        GimpDrawable* drawable);
