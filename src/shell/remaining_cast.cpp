// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/remaining_cast.h"

#include <cmath>

#include "color/transform.h"
#include "core/settings.h"

const char* cast_colour(const Cast& cast) {
  struct Direction {
    double degrees;  // of atan2(v, u)
    const char* name;
  };
  static const Direction directions[] = {{0, "blue"},     {45, "magenta"}, {90, "red"},
                                         {180, "yellow"}, {225, "green"},  {270, "cyan"},
                                         {360, "blue"}};
  double degrees = std::atan2(cast.v, cast.u) * DEGREES_PER_HALF_TURN / PI;
  if (degrees < 0) degrees += 360;
  const Direction* nearest = &directions[0];
  for (const Direction& d : directions)
    if (std::fabs(degrees - d.degrees) < std::fabs(degrees - nearest->degrees)) nearest = &d;
  return nearest->name;
}

std::string remaining_cast_text(const Cast& cast, const NeutralSetting& setting) {
  const double size = std::hypot(setting.remaining.u, setting.remaining.v);
  if (size < 0.5) return "";
  const long levels = std::lround(size);
  const bool at_an_end =
      setting.temperature == TEMPERATURE_MIN || setting.temperature == TEMPERATURE_MAX;
  return std::string("a ") + cast_colour(cast) + " cast of " + std::to_string(levels) +
         (levels == 1 ? " level" : " levels") + " remains: " +
         (at_an_end ? "the temperature cannot go further" : "the angle cannot reach it");
}
