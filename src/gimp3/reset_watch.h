// SPDX-License-Identifier: GPL-3.0-or-later
// GIMP's Reset in a procedure dialog, for what the dialog shows beside the
// config: GIMP resets the config itself, and tells nobody else.
#pragma once

#include <libgimp/gimpui.h>

// Calls `done(data)` after each reset the user chooses (to the values the
// dialog opened with, or to the defaults), once GIMP has reset the config.
// False when the dialog has no Reset button GIMP's way.
bool watch_reset(GimpProcedureDialog* dialog, void (*done)(gpointer), gpointer data);
