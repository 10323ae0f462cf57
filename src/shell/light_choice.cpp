// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/light_choice.h"

#include <iterator>

#include "color/light.h"
#include "core/i18n.h"
#include "shell/light_sources.h"
#include "shell/remaining_cast.h"

namespace {

constexpr int SOURCE_COUNT = static_cast<int>(std::size(LIGHT_SOURCES));

double field_of_source(const LightSource& source) {
  return source.kelvin == DAYLIGHT ? DAYLIGHT_FIELD_KELVIN : source.kelvin;
}

}  // namespace

int light_choice_count() { return SOURCE_COUNT + 1; }

const char* light_choice_label(int entry) {
  if (entry >= 0 && entry < SOURCE_COUNT) return _(LIGHT_SOURCES[entry].name);
  return _("Custom");
}

int light_choice_custom() { return SOURCE_COUNT; }

int light_choice_daylight() {
  for (int i = 0; i < SOURCE_COUNT; ++i)
    if (LIGHT_SOURCES[i].kelvin == DAYLIGHT) return i;
  return SOURCE_COUNT;
}

int light_choice_for_field(double field_kelvin) {
  for (int i = 0; i < SOURCE_COUNT; ++i)
    if (field_of_source(LIGHT_SOURCES[i]) == field_kelvin) return i;
  return light_choice_custom();
}

double light_field_for_choice(int entry, double field_kelvin) {
  if (entry >= 0 && entry < SOURCE_COUNT) return field_of_source(LIGHT_SOURCES[entry]);
  return field_kelvin;
}

double light_kelvin_of_field(double field_kelvin) {
  return field_kelvin == DAYLIGHT_FIELD_KELVIN ? DAYLIGHT : field_kelvin;
}

LightOutcome light_outcome(double kelvin, double intended, int current_angle) {
  LightOutcome outcome;
  outcome.setting = light_setting(kelvin, intended, current_angle);
  outcome.line = remaining_cast_text(light_correction(kelvin, intended), outcome.setting);
  return outcome;
}

bool light_kelvin_valid(double kelvin) {
  return kelvin == DAYLIGHT || (kelvin >= LIGHT_KELVIN_MIN && kelvin <= LIGHT_KELVIN_MAX);
}
