// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/auto_setting.h"

#include "batch/record/result_record.h"
#include "color/transform.h"
#include "shell/auto_verdict.h"
#include "shell/remaining_cast.h"

namespace {

// Turns a colour cast into the settings --auto applies and the words that report them. An estimate
// is judged first and may be declined; a setting that GIMP already found is not judged again, but
// the cast it was found for is worked back from it. Both ways end in choice_of, so equal numbers
// give equal lines.
AutoChoice choice_of(const Cast& cast, const NeutralSetting& setting, int exposure) {
  AutoChoice choice;
  choice.settings = {setting.temperature, setting.angle, exposure};
  choice.text = "auto: " + auto_setting_text(cast, setting);
  return choice;
}

}  // namespace

std::string auto_setting_text(const Cast& cast, const NeutralSetting& setting) {
  const std::string left = remaining_cast_text(cast, setting);
  return "temperature " + shortest_decimal(setting.temperature) + ", angle " +
         std::to_string(setting.angle) + (left.empty() ? "" : " (" + left + ")");
}

AutoChoice auto_choice_for_estimate(const CastEstimate& estimate, int exposure) {
  const AutoOutcome outcome = auto_outcome(estimate, ANGLE_DEFAULT);
  if (!outcome.accepted()) {
    AutoChoice declined;
    // Only the exposure is filled in: temperature and angle keep their defaults and the text stays
    // empty. Callers must look at `declined` before using the settings.
    declined.settings.exposure = exposure;
    declined.declined = auto_declined_command_message(outcome.verdict);
    return declined;
  }
  AutoChoice choice = choice_of(estimate.cast, outcome.setting, exposure);
  // Few pixels add a warning but do not decline the file: 63 gets the note, 64 does not.
  if (estimate.pixels < FEWEST_TO_GO_BY)
    choice.text += " (too few pixels to go by: " + std::to_string(estimate.pixels) +
                   " of middling brightness)";
  return choice;
}

const char* declined_reason_in(const std::string& gimp_words) {
  for (AutoVerdict verdict : {AutoVerdict::NothingToGoBy, AutoVerdict::NotALight,
                              AutoVerdict::TooStrong, AutoVerdict::TooFewGreys}) {
    // The search is for the plug-in's message, but the command's own wording is returned. It works
    // only while GIMP's words contain exactly what auto_declined_message gives.
    const char* reason = auto_declined_message(verdict);
    if (gimp_words.find(reason) != std::string::npos) return auto_declined_command_message(verdict);
  }
  return nullptr;
}

AutoChoice auto_choice_from_found(int hundredths, int angle, const Cast& remaining, int exposure) {
  NeutralSetting setting;
  // The same division setting_for_cast makes, so that the temperature is
  // the very number the libvips path would apply.
  setting.temperature = static_cast<double>(hundredths) / 100;
  setting.angle = angle;
  setting.remaining = remaining;
  // The cast the setting was found for is what it removes plus what it leaves.
  const ChromaShift shift = make_chroma_shift(angle);
  // Adds the removed shift back onto what remains. For 23 hundredths, u gains SHIFT_SCALE * 0.23 *
  // c and v loses SHIFT_SCALE * 0.23 * s; at 0 the cast equals the remainder.
  const Cast cast = {remaining.u + SHIFT_SCALE * setting.temperature * shift.c,
                     remaining.v - SHIFT_SCALE * setting.temperature * shift.s};
  return choice_of(cast, setting, exposure);
}
