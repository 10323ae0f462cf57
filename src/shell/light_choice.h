// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs' Light rows, in one place for both GIMPs: a choice of the
// usual light sources beside a kelvin field, and the setting and line that
// a pair of lights gives.
//
// The field holds a row's whole state. Daylight is sRGB's white D65 rather
// than a black body; the field shows it as 6504 K, D65's correlated colour
// temperature, and 6504 in the field is taken as D65.
#pragma once

#include <string>

#include "color/neutral.h"

// What the kelvin field shows for daylight.
constexpr double DAYLIGHT_FIELD_KELVIN = 6504;

// The choice's entries: the light sources (LIGHT_SOURCES) in their order,
// then "Custom" for a value of the field that names none of them.
int light_choice_count();
// The entry's words, translated.
const char* light_choice_label(int entry);
int light_choice_custom();
int light_choice_daylight();

// The entry a field's value names (light_choice_custom() for none), and
// the field's value for an entry (the entry's own for "Custom").
int light_choice_for_field(double field_kelvin);
double light_field_for_choice(int entry, double field_kelvin);

// The temperature light_setting takes for a field's value: DAYLIGHT for
// DAYLIGHT_FIELD_KELVIN.
double light_kelvin_of_field(double field_kelvin);

// The setting that makes a photo taken under `kelvin` look taken under
// `intended` (both as light_setting takes them, DAYLIGHT for daylight), and
// the line that says what it cannot reach ("" for nothing).
struct LightOutcome {
  NeutralSetting setting;
  std::string line;
};
LightOutcome light_outcome(double kelvin, double intended, int current_angle);

// Whether a procedure's or a command's temperature can be taken: DAYLIGHT,
// or within the fit's range.
bool light_kelvin_valid(double kelvin);
