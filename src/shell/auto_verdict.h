// SPDX-License-Identifier: GPL-3.0-or-later
// What Auto does with an estimate, in one place for both dialogs, the
// finder procedure and the batch command: the setting it sets, or why it
// leaves the setting as it is, and the line that says so.
#pragma once

#include <string>

#include "color/neutral.h"

struct AutoOutcome {
  AutoVerdict verdict = AutoVerdict::Accepted;
  // Accepted: the setting that removes the cast (setting_for_cast at the
  // current angle). Declined: nothing to set; the shell keeps its own.
  NeutralSetting setting;
  // Accepted: what the setting leaves (remaining_cast_text, "" for nothing);
  // declined: why, in the user's language.
  std::string line;
  bool accepted() const { return verdict == AutoVerdict::Accepted; }
};

AutoOutcome auto_outcome(const CastEstimate& estimate, int current_angle);

// Why Auto left the setting as it is, translated; "" for Accepted.
const char* auto_declined_text(AutoVerdict verdict);
// The same in English, as the plug-ins' procedure says it where GIMP runs
// in English (what the batch command looks for on its GIMP route).
const char* auto_declined_message(AutoVerdict verdict);
// The batch command's words: the same, but pointing to --light where the
// dialogs' words point to their Light choice.
const char* auto_declined_command_message(AutoVerdict verdict);
