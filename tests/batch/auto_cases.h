// SPDX-License-Identifier: GPL-3.0-or-later
// Fixtures for --auto, shared by the libvips, GIMP 2.10 and GIMP 3 tests:
// pictures with a cast the model itself made at a known setting, and the
// setting --auto must choose for each, found independently of the command
// (the brute force of neutral_search.h).
#pragma once

#include <string>
#include <vector>

#include "batch_support.h"
#include "color/neutral.h"
#include "core/settings.h"

struct AutoCase {
  std::string name;                         // its extension chooses the format
  Pixels pixels;                            // what the file holds (for a JPEG, before encoding)
  std::string options;                      // the libvips saver's options, e.g. "[interlace]"
  TemperatureVals expected = DEFAULT_VALS;  // temperature and angle; the exposure is the run's
  bool leaves_a_cast = false;               // the line must say what remains
};

// The cast of one colour, (B - Y, R - Y) in levels.
Cast cast_of_colour(const unsigned char* rgb);

// The fixtures, written into `folder`. Uniform pictures, whose cast is the
// colour of their one pixel, get their expectation by brute force; a large
// textured one (several grid rows apart) and a JPEG get the library's own
// estimate over the whole of an independent decode, which the command must
// match reading only the rows it needs. With `formats_for_gimp`, only what
// both paths write the same bytes for (no WebP).
std::vector<AutoCase> write_auto_cases(const std::string& folder, bool formats_for_gimp = false);

// "temperature 0.23, angle 41", as a line says it.
std::string setting_words(const TemperatureVals& settings);

// What the line for `name` says after "auto: " and before " -> ", or "".
std::string auto_words(const std::string& output, const std::string& name);

// The input's pixels as the adjustment sees them: gray repeated into RGB.
Pixels as_rgb_pixels(const Pixels& in);

// Both paths' runs over the fixtures in `folder` (results in vips/ and
// gimp/ below it, exposure 3): each line says the expected setting and the
// same words on both paths, the GIMP path's result records it, and both
// results hold the same bytes, those of the setting applied to the input.
void expect_same_auto_on_both_paths(const std::string& vips_output, const std::string& gimp_output,
                                    const std::string& folder, const std::vector<AutoCase>& cases);
