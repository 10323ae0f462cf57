// SPDX-License-Identifier: GPL-3.0-or-later
// The GIMP 3 side of the shell core's refusals: what GIMP says about a
// drawable, and a refusal as the procedure's return values.
#pragma once

#include <libgimp/gimp.h>

#include "shell/refusals.h"

GimpValueArray* refuse(GimpProcedure* procedure, const Refusal& refusal);

// The drawable's kind as the shell core's checks want it. GIMP 3 reads any
// precision into the model's 8 bits, so the bytes per pixel are not asked.
DrawableFacts facts_of(GimpDrawable* drawable);

// The refusal for the drawables a call names, if any (one RGB layer is
// what every procedure of the plug-in takes).
Refusal drawables_refusal(GimpDrawable** drawables);
