// SPDX-License-Identifier: GPL-3.0-or-later
// Auto over the selection bounds, for quorvant-temperature-auto and the
// dialog's Auto button alike: the estimate of the drawable's own pixels,
// judged as every shell judges it (shell/auto_verdict.h).
#pragma once

#include <libgimp/gimp.h>

#include "gimp2/precision.h"
#include "shell/auto_verdict.h"
#include "shell/bands.h"

// The outcome for the selection bounds, which land in *rect. A selection
// that misses the drawable leaves nothing to remove: accepted, with the
// setting of no cast at `current_angle`, and *rect empty.
AutoOutcome auto_over_selection(GimpDrawable* drawable, const HighPrecision* precision,
                                int current_angle, PixelRect* rect);
