// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/remaining_cast.h"

#include <cmath>
#include <cstdio>

#include "color/transform.h"
#include "core/i18n.h"
#include "core/settings.h"

namespace {

// Each colour's two sentences, whole, so that a language can agree the
// colour with "cast" and place the count where it belongs; each with its
// singular and plural.
struct Direction {
  // u is B - Y and v is R - Y, so 0 points to more blue and 90 to more red. The entries are
  // unevenly spaced: between red at 90 and yellow at 180 there is none, and the border lies at
  // 135.
  double degrees;  // of atan2(v, u)
  // Not marked for translation: cast_colour hands it out as it is, while the sentences carry their
  // own colour word.
  const char* name;
  const char* angle_one;  // the angle cannot reach the rest
  const char* angle_many;
  const char* end_one;  // the temperature stopped at an end of its range
  const char* end_many;
};

// clang-format off: one colour a block, its sentences a line each
const Direction DIRECTIONS[] = {
    {0, "blue",
     NP_("a blue cast of %ld level remains: the angle cannot reach it",
         "a blue cast of %ld levels remains: the angle cannot reach it"),
     NP_("a blue cast of %ld level remains: the temperature cannot go further",
         "a blue cast of %ld levels remains: the temperature cannot go further")},
    {45, "magenta",
     NP_("a magenta cast of %ld level remains: the angle cannot reach it",
         "a magenta cast of %ld levels remains: the angle cannot reach it"),
     NP_("a magenta cast of %ld level remains: the temperature cannot go further",
         "a magenta cast of %ld levels remains: the temperature cannot go further")},
    {90, "red",
     NP_("a red cast of %ld level remains: the angle cannot reach it",
         "a red cast of %ld levels remains: the angle cannot reach it"),
     NP_("a red cast of %ld level remains: the temperature cannot go further",
         "a red cast of %ld levels remains: the temperature cannot go further")},
    {180, "yellow",
     NP_("a yellow cast of %ld level remains: the angle cannot reach it",
         "a yellow cast of %ld levels remains: the angle cannot reach it"),
     NP_("a yellow cast of %ld level remains: the temperature cannot go further",
         "a yellow cast of %ld levels remains: the temperature cannot go further")},
    {225, "green",
     NP_("a green cast of %ld level remains: the angle cannot reach it",
         "a green cast of %ld levels remains: the angle cannot reach it"),
     NP_("a green cast of %ld level remains: the temperature cannot go further",
         "a green cast of %ld levels remains: the temperature cannot go further")},
    {270, "cyan",
     NP_("a cyan cast of %ld level remains: the angle cannot reach it",
         "a cyan cast of %ld levels remains: the angle cannot reach it"),
     NP_("a cyan cast of %ld level remains: the temperature cannot go further",
         "a cyan cast of %ld levels remains: the temperature cannot go further")},
};
// clang-format on

const Direction& nearest_direction(const Cast& cast) {
  // atan2 gives -180 to 180, the table runs from 0 up, so negative angles get a full turn. A cast
  // of u = -6, v = -6 comes out at -135, becomes 225 and is green.
  double degrees = std::atan2(cast.v, cast.u) * DEGREES_PER_HALF_TURN / PI;
  if (degrees < 0) degrees += 360;
  // Blue again at 360 degrees, for the casts just below it.
  const Direction& blue = DIRECTIONS[0];
  const Direction* nearest = &blue;
  // The strict comparison leaves a tie with the earlier entry: 22.5 degrees stays blue, 135 stays
  // red.
  for (const Direction& d : DIRECTIONS)
    if (std::fabs(degrees - d.degrees) < std::fabs(degrees - nearest->degrees)) nearest = &d;
  // At 350 degrees the loop settles on cyan, 80 away, as blue at 0 looks 350 away; measured from
  // 360 it is only 10, so blue wins.
  if (std::fabs(degrees - 360) < std::fabs(degrees - nearest->degrees)) nearest = &blue;
  return *nearest;
}

}  // namespace

// The pointer leads into the static table, so it stays valid and is not the caller's to free.
const char* cast_colour(const Cast& cast) { return nearest_direction(cast).name; }

std::string remaining_cast_text(const Cast& cast, const NeutralSetting& setting) {
  const double size = std::hypot(setting.remaining.u, setting.remaining.v);
  // The limit matches the rounding below: 0.5 rounds to 1, so the sentence can never speak of 0
  // levels.
  if (size < 0.5) return "";
  const long levels = std::lround(size);
  // An exact comparison with the two ends: a temperature just short of either gets the sentence
  // that blames the angle.
  const bool at_an_end =
      setting.temperature == TEMPERATURE_MIN || setting.temperature == TEMPERATURE_MAX;
  const Direction& direction = nearest_direction(cast);
  const unsigned long count = static_cast<unsigned long>(levels);
  // The count picks the plural form by the rules of the user's language, which may have more than
  // two.
  const char* format = at_an_end ? P_(direction.end_one, direction.end_many, count)
                                 : P_(direction.angle_one, direction.angle_many, count);
  char text[256];
  // Every sentence must hold exactly one %ld, in translations too, because levels is the only
  // argument passed and it is a long.
  std::snprintf(text, sizeof text, format, levels);
  return text;
}
