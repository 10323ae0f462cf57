// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog of an interactive run, built from the procedure's
// config.
#pragma once

#include <libgimp/gimp.h>

// Shows "Temperature" with its preview, opened on the middle of the
// selection or drawable, and three spin scales, which edit config. True when
// the user pressed OK.
bool temperature_dialog(GimpProcedure* procedure, GimpProcedureConfig* config,
                        GimpDrawable* drawable);
