// SPDX-License-Identifier: GPL-3.0-or-later
// The run function of quorvant-temperature: one drawable, three run modes.
#pragma once

#include <libgimp/gimp.h>

GimpValueArray* run_temperature(GimpProcedure* procedure, GimpRunMode run_mode, GimpImage* image,
                                GimpDrawable** drawables, GimpProcedureConfig* config,
                                gpointer run_data);
