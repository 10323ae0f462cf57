// SPDX-License-Identifier: GPL-3.0-or-later
// The render inside GIMP's own process: GIMP merges its copy of the
// operation into the drawable, through the selection, as one undo step,
// and no pixel crosses over to the plug-in. Where that cannot give the
// bytes of the transfer path, nothing is done and the caller transfers.
#pragma once

#include <libgimp/gimp.h>

#include "core/settings.h"

enum class MergeOutcome {
  Merged,
  Forced,        // QUORVANT_TEMPERATURE_TRANSFER asks for the transfer
  NotExact,      // the operation would round this temperature
  Missing,       // GIMP has no such operation
  OtherRelease,  // GIMP's operation is not this release's
};

// Words for the plug-in's debug line (G_MESSAGES_DEBUG=quorvant-temperature).
const char* merge_outcome_text(MergeOutcome outcome);

// Merges the adjustment of `rect` (the drawable's selection bounds, not
// empty) into the drawable under the undo label `undo_label`, or leaves
// everything as it was and says why not.
MergeOutcome merge_in_gimp(GimpDrawable* drawable, const TemperatureVals& settings,
                           const char* undo_label);
