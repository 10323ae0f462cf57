// SPDX-License-Identifier: GPL-3.0-or-later
// What every shell shows of the light in kelvin: the procedure that finds
// the setting for a light, its two temperatures as arguments and as the
// dialogs' Light rows. The words are GIMP's own where its Color Temperature
// has them ("Original temperature", "Intended temperature").
#pragma once

#include "color/light.h"
#include "core/i18n.h"

#define LIGHT_PROC "quorvant-temperature-light"

constexpr char LIGHT_BLURB[] =
    N_("The temperature and angle that undo the color of a light, given in kelvin");
constexpr char LIGHT_HELP[] =
    N_("Returns the temperature (in hundredths) and angle that make a photo taken under a light "
       "of the original temperature look taken under the intended one (0 for either is daylight, "
       "sRGB's white D65, the default of the intended temperature), with the cast they leave "
       "(B - Y, R - Y, in levels). Changes nothing.");

// A temperature as an argument (0 for daylight) and as a dialog row.
struct KelvinControl {
  const char* name;         // argument name
  const char* label;        // the dialog row's label, with its mnemonic
  const char* plain_label;  // the argument's nick: GIMP's words
  const char* blurb;        // the argument's description
  const char* tooltip;      // the dialog row's
  double default_value;     // DAYLIGHT
};

// L belongs to GIMP 3's "_Load Saved Settings" in the same dialog.
constexpr KelvinControl ORIGINAL_KELVIN = {
    "kelvin",
    N_("L_ight:"),
    N_("Original temperature"),
    N_("The color temperature of the light the photo was taken under, in kelvin; 0 is daylight"),
    N_("The light the photo was taken under: the temperature and angle are set to undo its color"),
    DAYLIGHT};
constexpr KelvinControl INTENDED_KELVIN = {
    "intended-kelvin",
    N_("I_ntended:"),
    N_("Intended temperature"),
    N_("The color temperature the photo should look taken under, in kelvin; 0 is daylight"),
    N_("The light the photo should look taken under; daylight gives neutral grays"),
    DAYLIGHT};

// The arguments' range: 0 (daylight) or a black body the fit covers; a
// value between 0 and LIGHT_KELVIN_MIN is refused.
constexpr double KELVIN_ARGUMENT_MIN = 0;
constexpr double KELVIN_ARGUMENT_MAX = LIGHT_KELVIN_MAX;

// The dialogs' kelvin fields: whole kelvin, in steps photographers use.
constexpr double KELVIN_FIELD_STEP = 50;
constexpr double KELVIN_FIELD_PAGE = 500;
