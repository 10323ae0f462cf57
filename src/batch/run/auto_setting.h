// SPDX-License-Identifier: GPL-3.0-or-later
// --auto: the setting that removes a file's own cast, and the words its
// report line gives it. Both paths come here, the libvips path with the cast
// it estimated and the GIMP path with what quorvant-temperature-auto found,
// so that the same file reads the same on either.
#pragma once

#include <string>

#include "color/neutral.h"
#include "core/settings.h"

struct AutoChoice {
  TemperatureVals settings = DEFAULT_VALS;  // what is applied, and recorded in the result
  std::string text;                         // "auto: temperature 0.23, angle 41", and what remains
  // Why Auto left the file as it is, in English
  // (auto_declined_command_message); "" when it accepted the cast. A declined file is not adjusted.
  std::string declined;
};

// Fewer pixels of middling brightness than this are too few for an
// estimate to go by, and the line says so.
constexpr long FEWEST_TO_GO_BY = 64;

// The setting for an estimated cast, with the exposure given on the command
// line, where judge_estimate accepts it.
AutoChoice auto_choice_for_estimate(const CastEstimate& estimate, int exposure);

// The setting GIMP's plug-in found (temperature in hundredths, its angle,
// the cast it leaves), with the exposure given on the command line.
AutoChoice auto_choice_from_found(int hundredths, int angle, const Cast& remaining, int exposure);

// Why Auto declined, in the command's words, when GIMP's words for a failed
// quorvant-temperature-auto hold the English reason (the plug-in fails with
// it when it declines), or nullptr when they hold none.
const char* declined_reason_in(const std::string& gimp_words);

// "temperature 0.23, angle 41" and, when a cast could not be removed, what
// is left of it in parentheses.
std::string auto_setting_text(const Cast& cast, const NeutralSetting& setting);
