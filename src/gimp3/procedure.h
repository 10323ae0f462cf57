// SPDX-License-Identifier: GPL-3.0-or-later
// The procedure quorvant-temperature as GIMP 3 registers it.
#pragma once

#include <libgimp/gimp.h>

GimpProcedure* create_temperature_procedure(GimpPlugIn* plug_in);
