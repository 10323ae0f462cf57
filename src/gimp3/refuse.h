// SPDX-License-Identifier: GPL-3.0-or-later
// The GIMP 3 side of the shell core's refusals: what GIMP says about a
// drawable, and a refusal as the procedure's return values.
#pragma once

#include <libgimp/gimp.h>

#include "shell/refusals.h"

GimpValueArray* refuse(GimpProcedure* procedure, const Refusal& refusal);

// The drawable's kind as the shell core's checks want it. GIMP 3 reads any
// precision in a format that keeps it, so the bytes per pixel are not asked.
DrawableFacts facts_of(GimpDrawable* drawable);

// The refusal of the drawables a call names, for what the procedure does
// with them (one RGB layer is what every procedure of the plug-in takes),
// as the procedure's return values; nullptr when there is none.
GimpValueArray* refuse_drawables(GimpProcedure* procedure, GimpDrawable** drawables,
                                 DrawableUse use);
