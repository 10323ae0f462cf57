// SPDX-License-Identifier: GPL-3.0-or-later
// A result's record in an XCF: persistent image parasites that the GIMP
// script attaches before GIMP saves, read back here without GIMP. The
// settings parasite is the one earlier releases wrote; the input's identity
// has a parasite of its own, so that the settings read the same in both.
#pragma once

#include <string>

#include "batch/formats/byte_source.h"
#include "batch/record/result_record.h"

constexpr char XCF_SETTINGS_PARASITE[] = "quorvant-temperature-settings";
constexpr char XCF_INPUT_PARASITE[] = "quorvant-temperature-input";
// Only in results of --light: the light asked for.
constexpr char XCF_LIGHT_PARASITE[] = "quorvant-temperature-light";

// "0.45 40 3": temperature, angle and exposure, each read back exactly.
std::string parasite_text(const TemperatureVals& settings);
// The settings in such a text; false unless it is three numbers in range.
bool settings_of_parasite_text(const std::string& text, TemperatureVals* settings);

// "SIZE SHA256" of the input.
std::string input_parasite_text(const ContentIdentity& input);
bool input_of_parasite_text(const std::string& text, ContentIdentity* input);

// "4000 0": --light's temperature and the intended one, 0 for daylight;
// "" when no light was asked for.
std::string light_parasite_text(const RecordedLight& light);
bool light_of_parasite_text(const std::string& text, RecordedLight* light);

// The record an XCF carries; false for any other file, or one without it.
bool xcf_record(const ByteSource& xcf, ResultRecord* record);
