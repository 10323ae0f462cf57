// SPDX-License-Identifier: GPL-3.0-or-later
// quorvant-temperature-light as GIMP 2.10 registers it: the setting that
// makes a photo taken under a light of one temperature look taken under
// another, returned to the script as the finders return theirs; nothing is
// read or changed.
#pragma once

#include <libgimp/gimp.h>

#include "gimp2/neutral.h"

// Called from query, with no menu entry.
void register_light_procedure();

FinderResult run_light(gint nparams, const GimpParam* params);
