// SPDX-License-Identifier: GPL-3.0-or-later
// The settings as GIMP 3 stores a procedure's last values, in a file of the
// profile or a parasite on the image: its config's text, one
// (name value) form a property, # comments.
#pragma once

#include <string>

#include "core/settings.h"

// True when `text` holds the temperature, the angle and the exposure, each
// once, as plain numbers within their ranges; `settings` then holds them.
// Anything else (garbage, a file cut short, a value missing, repeated, not a
// number or out of range) is false: what GIMP would make of it is a mix of
// stored values and the call's own.
bool parse_stored_text(const std::string& text, TemperatureVals* settings);
