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

// The light --light asked for, kept beside the setting it gave, so that a
// run with another light does not take the result for its own even where
// both lights round to one setting. Records without it (of --temperature,
// --auto or an earlier release) have `given` false.
struct RecordedLight {
  bool given = false;
  double kelvin = 0;    // DAYLIGHT (0) for daylight
  double intended = 0;  // DAYLIGHT by default
};

bool same_light(const RecordedLight& a, const RecordedLight& b);

// A temperature a record may hold: what light_kelvin_valid takes (this
// library, which a fuzzer takes on its own, does not link the shells').
bool recordable_kelvin(double kelvin);

// "4000 K to daylight", as the report lines say it.
std::string light_text(const RecordedLight& light);

struct ResultRecord {
  TemperatureVals settings = DEFAULT_VALS;
  RecordedLight light;
  ContentIdentity input;   // unknown in a record of an earlier release
  ContentIdentity result;  // only in a sidecar: the file it speaks for
};

// The shortest decimal text that reads back as exactly `value`.
std::string shortest_decimal(double value);
// The same without an exponent, for temperatures in kelvin: "4000", not
// "4e+03".
std::string kelvin_decimal(double kelvin);

// "temperature 0.5, angle 30, exposure 0", as the report lines say it.
std::string settings_text(const TemperatureVals& settings);
// The same, after the light when one was asked for: "light 4000 K to
// daylight, temperature 0.5, ...".
std::string record_text(const ResultRecord& record);

bool same_settings(const TemperatureVals& a, const TemperatureVals& b);
