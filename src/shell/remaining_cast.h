// SPDX-License-Identifier: GPL-3.0-or-later
// The line under the sliders that says what a neutral setting could not
// remove, and why.
#pragma once

#include <string>

#include "color/neutral.h"

// The colour a cast leans to: "blue", "magenta", "red", "yellow", "green"
// or "cyan", the nearest of their directions in the (B - Y, R - Y) plane.
const char* cast_colour(const Cast& cast);

// What `setting`, found for `cast`, leaves of it: "" when less than half a
// level; otherwise, for example, "a green cast of 6 levels remains: the
// angle cannot reach it", or "...: the temperature cannot go further"
// where the setting stopped at the end of its range. The colour is the
// cast's own; the levels are what remains.
std::string remaining_cast_text(const Cast& cast, const NeutralSetting& setting);
