// SPDX-License-Identifier: GPL-3.0-or-later
// The settings an XCF result carries: an image parasite the batch script
// attaches before GIMP saves, read back here from the file's image
// properties without GIMP.
#pragma once

#include <string>

#include "core/settings.h"

constexpr char XCF_SETTINGS_PARASITE[] = "quorvant-temperature-settings";

// "0.45 40 3": temperature, angle and exposure, each read back exactly.
std::string parasite_text(const TemperatureVals& settings);

// The settings in a parasite's text; false unless it is three numbers in
// their ranges.
bool settings_of_parasite_text(const std::string& text, TemperatureVals* settings);

// The data of the image parasite `name` in the first bytes of an XCF; false
// when it has none, or the bytes do not reach it.
bool xcf_image_parasite(const std::string& xcf, const std::string& name, std::string* data);

// The settings the XCF at `path` carries; false for any other file.
bool xcf_settings(const std::string& path, TemperatureVals* settings);
