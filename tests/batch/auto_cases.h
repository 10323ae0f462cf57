// SPDX-License-Identifier: GPL-3.0-or-later
// Fixtures for --auto, shared by the libvips, GIMP 2.10 and GIMP 3 tests:
// pictures taken under real light, a black body's white multiplied into
// their linear values by the tests' own arithmetic (light_reference.h), and
// the setting --auto must choose for each, found independently of the
// command (the brute force of neutral_search.h); and one picture of a
// colour no light gives, which --auto must leave as it is.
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
  bool declined = false;                    // --auto leaves it as it is: no result
};

// Grey `level` (0..255) as a camera balanced for daylight records it under
// a black body of `kelvin`, rounded to bytes.
void lit_grey(int level, double kelvin, unsigned char* rgb);

// `pixels` (RGB or RGBA) under a black body of `kelvin`, each channel
// decoded to linear light, multiplied by the light's white and encoded.
Pixels lit_by_black_body(const Pixels& pixels, double kelvin);

// The cast of one colour, (B - Y, R - Y) in levels.
Cast cast_of_colour(const unsigned char* rgb);

// The fixtures, written into `folder`. Uniform greys under black bodies,
// whose cast is the colour of their one pixel, get their expectation by
// brute force; a large textured scene with greys in it (several grid rows
// apart) and a JPEG, each under a black body, get the library's own
// estimate over the whole of an independent decode, which the command must
// match reading only the rows it needs. With `formats_for_gimp`, only what
// both paths write the same bytes for (no WebP).
std::vector<AutoCase> write_auto_cases(const std::string& folder, bool formats_for_gimp = false);

// "temperature 0.23, angle 41", as a line says it.
std::string setting_words(const TemperatureVals& settings);

// What the line for `name` says after "auto: " and before " -> ", or "".
std::string auto_words(const std::string& output, const std::string& name);

// What the line for `name` says after "left as it is: ", or "".
std::string declined_words(const std::string& output, const std::string& name);

// The input's pixels as the adjustment sees them: gray repeated into RGB.
Pixels as_rgb_pixels(const Pixels& in);

// Both paths' runs over the fixtures in `folder` (results in vips/ and
// gimp/ below it, exposure 3): each line says the expected setting and the
// same words on both paths, the GIMP path's result records it, and both
// results hold the same bytes, those of the setting applied to the input;
// a declined file's line says why on both paths, and neither wrote a result.
// The GIMP path declines only with the plug-ins whose
// quorvant-temperature-auto fails with the reason.
void expect_same_auto_on_both_paths(const std::string& vips_output, const std::string& gimp_output,
                                    const std::string& folder, const std::vector<AutoCase>& cases);
