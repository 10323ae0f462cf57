// SPDX-License-Identifier: GPL-3.0-or-later
// The settings as GIMP 3 stores a procedure's last values, in a file of the
// profile or a parasite on the image: its config's text, one
// (name value) form a property, # comments.
#pragma once

#include <string>

#include "core/settings.h"

// The settings `text` holds, read as GIMP's own config reader reads them:
// reading ends at a NUL (GIMP's parasite of the last values ends with one),
// and a value given twice is the last one given (GIMP sets the properties
// in the order it reads them). A value left out, which GIMP's reader would
// leave at what the config held (the call's own argument), is at its
// default. True, with `settings` set, when every value given is a plain
// number within its range; false, with `settings` left alone, for anything
// else (garbage, a form cut short, a value that is not a number or out of
// range), where GIMP would make a mix of the stored values and the call's
// own.
bool parse_stored_text(const std::string& text, TemperatureVals* settings);
