// SPDX-License-Identifier: GPL-3.0-or-later
// The run procedure: run modes, checks and the returned status.
#pragma once

#include <libgimp/gimp.h>

void run(const gchar* name, gint nparams, const GimpParam* params, gint* nreturn_vals,
         GimpParam** return_vals);
