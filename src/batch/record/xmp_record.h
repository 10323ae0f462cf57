// SPDX-License-Identifier: GPL-3.0-or-later
// The settings a result was made with, kept in its XMP packet under a
// namespace of our own, so that a later run knows its own results by what
// they carry and not by their names.
#pragma once

#include <string>

#include "core/settings.h"

constexpr char SETTINGS_TAG_NAMESPACE[] = "http://ns.quorvant.org/temperature/1.0/";
constexpr char SETTINGS_TAG_PREFIX[] = "quorvant";

// The shortest decimal text that reads back as exactly `value`.
std::string shortest_decimal(double value);

// "temperature 0.5, angle 30, exposure 0", as the report lines say it.
std::string settings_text(const TemperatureVals& settings);

bool same_settings(const TemperatureVals& a, const TemperatureVals& b);

// `existing` (an XMP packet, or "") with our settings added beside what it
// holds, an earlier tag of ours replaced. False, and nothing changed, when
// `existing` is not a packet we can add to.
bool xmp_with_settings(const std::string& existing, const TemperatureVals& settings,
                       std::string* packet);

// The settings a packet carries under our namespace, whatever prefix a tool
// that rewrote the packet bound it to, as attributes or as elements.
bool settings_in_xmp(const std::string& packet, TemperatureVals* settings);
