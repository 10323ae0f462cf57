// SPDX-License-Identifier: GPL-3.0-or-later
// The shared refusals (src/shell/refusals.h) as GIMP 2.10 hands them back:
// a status and, where there are words for it, a message.
#pragma once

#include <libgimp/gimp.h>

#include <string>

#include "shell/refusals.h"

struct Outcome {
  GimpPDBStatusType status;
  std::string message;  // empty: none
};

Outcome outcome_of(const Refusal& refusal);

// What GIMP says about the drawable a call names, for drawable_refusal.
DrawableFacts facts_of(gint32 drawable_id);

// The refusal of the drawable a call names, for what the call does with
// it; a success when there is none.
Outcome drawable_outcome(gint32 drawable_id, DrawableUse use);
