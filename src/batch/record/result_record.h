// SPDX-License-Identifier: GPL-3.0-or-later
// What a result of this command records of how it was made: the settings,
// and which input it was made from (its size and a SHA-256 of its bytes),
// so that a later run knows its own results by what they carry, not by
// their names or their times. Records written by earlier releases hold the
// settings alone.
#pragma once

#include <cstdint>
#include <string>

#include "core/settings.h"

// A file's bytes, as far as a record tells one file from another.
struct ContentIdentity {
  uint64_t size = 0;
  std::string sha256;  // 64 lowercase hexadecimal digits; "" when not known
  bool known() const { return !sha256.empty(); }
};

bool same_content(const ContentIdentity& a, const ContentIdentity& b);

// The size and SHA-256 of the file at `path`, read now; false with the
// reason when it cannot be read.
bool content_identity_of(const std::string& path, ContentIdentity* identity, std::string* why);

struct ResultRecord {
  TemperatureVals settings = DEFAULT_VALS;
  ContentIdentity input;   // unknown in a record of an earlier release
  ContentIdentity result;  // only in a sidecar: the file it speaks for
};

// The shortest decimal text that reads back as exactly `value`.
std::string shortest_decimal(double value);

// "temperature 0.5, angle 30, exposure 0", as the report lines say it.
std::string settings_text(const TemperatureVals& settings);

bool same_settings(const TemperatureVals& a, const TemperatureVals& b);
