// SPDX-License-Identifier: GPL-3.0-or-later
// The GEGL operation as both of its sides see it: the operation itself, and
// the GIMP 3 plug-in, which merges GIMP's copy of it into a drawable when
// that copy is this release's and takes the call's temperature exactly.
// Header only: the operation's module links nothing of the shell library.
#pragma once

#include <cmath>
#include <cstring>
#include <string>

#include "core/settings.h"

#define OPERATION_NAME "quorvant:temperature"

// The release a build of the operation says it is. A test builds the
// operation once more as another release.
#ifndef QUORVANT_OPERATION_RELEASE
#define QUORVANT_OPERATION_RELEASE QUORVANT_VERSION
#endif

// The last line of the temperature property's description. GIMP's filter
// API hands a plug-in the descriptions of the operation GIMP itself loaded
// (not of the file the plug-in's own process would load), and XCF files keep
// only the properties' values, so this line tells the plug-in the release
// without changing what saved files hold. GIMP shows it under the slider's
// tooltip, so it reads as the product and its release. Not translated: it is
// read back.
constexpr char OPERATION_RELEASE_LINE[] = "Quorvant Temperature " QUORVANT_OPERATION_RELEASE;

inline std::string operation_temperature_blurb(const char* blurb) {
  return std::string(blurb) + "\n" + OPERATION_RELEASE_LINE;
}

// True when a temperature property's description is this release's.
inline bool is_this_release(const char* temperature_blurb) {
  if (!temperature_blurb) return false;
  const std::string ending = std::string("\n") + OPERATION_RELEASE_LINE;
  const size_t length = std::strlen(temperature_blurb);
  return length >= ending.size() &&
         ending.compare(0, ending.size(), temperature_blurb + length - ending.size()) == 0;
}

// Six decimals: the finest step of a value a person or a script writes.
constexpr double TEMPERATURE_QUANTUM = 1e6;

// GIMP keeps a filter's double properties in single precision in an XCF
// file, so -0.6 comes back as -0.6000000238418579 and would render other
// bytes. Snapping to the nearest millionth brings every value of up to six
// decimals back to the very double that its decimal text parses to, before
// and after a save; such values (every dialog step among them) pass through
// unchanged, so the operation gives the plug-in's bytes for them.
inline double snap_temperature(double temperature) {
  if (!std::isfinite(temperature)) return TEMPERATURE_DEFAULT;
  if (temperature < TEMPERATURE_MIN) return TEMPERATURE_MIN;
  if (temperature > TEMPERATURE_MAX) return TEMPERATURE_MAX;
  // + 0.0 turns a snapped -0 into +0, so that "no change" is one record.
  return std::round(temperature * TEMPERATURE_QUANTUM) / TEMPERATURE_QUANTUM + 0.0;
}

// The plug-in takes the double it is given; the operation only those that
// snapping leaves alone (and -0, which renders as +0).
inline bool operation_takes_exactly(double temperature) {
  return snap_temperature(temperature) == temperature;
}

// The label GIMP gives a plug-in's undo step: its menu label without the
// mnemonic's underscores and a final ellipsis.
inline std::string undo_label_of(const char* menu_label) {
  std::string label;
  for (const char* c = menu_label; *c; ++c) {
    if (*c == '_' && c[1] != '_') continue;
    if (*c == '_') ++c;  // "__" is one underscore
    label += *c;
  }
  // As GIMP does it: the first "..." (or, failing that, the first U+2026),
  // when the label ends there.
  size_t at = label.find("...");
  if (at == std::string::npos) at = label.find("\342\200\246");
  if (at != std::string::npos && at + 3 == label.size()) label.resize(at);
  return label;
}
