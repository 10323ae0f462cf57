// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/auto_verdict.h"

#include "core/i18n.h"
#include "shell/remaining_cast.h"

AutoOutcome auto_outcome(const CastEstimate& estimate, int current_angle) {
  AutoOutcome outcome;
  outcome.verdict = judge_estimate(estimate);
  if (outcome.accepted()) {
    outcome.setting = setting_for_cast(estimate.cast, current_angle);
    outcome.line = remaining_cast_text(estimate.cast, outcome.setting);
  } else {
    outcome.line = auto_declined_text(outcome.verdict);
  }
  return outcome;
}

const char* auto_declined_text(AutoVerdict verdict) {
  const char* message = auto_declined_message(verdict);
  return *message ? _(message) : message;
}

const char* auto_declined_message(AutoVerdict verdict) {
  switch (verdict) {
    case AutoVerdict::Accepted:
      return "";
    case AutoVerdict::NothingToGoBy:
      return N_("nothing to go by: no pixel is of middling brightness");
    case AutoVerdict::NotALight:
      return N_("no light gives this tint, so the colors look like the scene's own");
    case AutoVerdict::TooStrong:
      // Strong casts on the light line are warm ones: a light warmer than
      // the model reaches, or warm things. The Light choice serves the first.
      return N_(
          "a cast this strong is more often the scene's color than the light's; for a "
          "photo under a very warm light, choose the light under Light");
    case AutoVerdict::TooFewGreys:
      return N_("no gray to go by: the colors look like the scene's, not the light's");
  }
  return "";
}

const char* auto_declined_command_message(AutoVerdict verdict) {
  if (verdict == AutoVerdict::TooStrong)
    return "a cast this strong is more often the scene's color than the light's; for a photo "
           "under a very warm light, give the light with --light";
  return auto_declined_message(verdict);
}
