// SPDX-License-Identifier: GPL-3.0-or-later
#include "auto_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "batch/record/read_record.h"
#include "batch/record/xmp_record.h"
#include "color/transform.h"
#include "light_reference.h"
#include "neutral_search.h"

namespace {

namespace ref = light_reference;

// A picture of one colour: `bands` 1 is gray, 4 adds an alpha that varies.
Pixels uniform(int width, int height, int bands, const unsigned char* rgb) {
  Pixels p{width, height, bands, {}};
  for (int i = 0; i < width * height; ++i) {
    // One band takes only rgb[0], so a gray picture needs just the first value to be right.
    for (int c = 0; c < std::min(bands, 3); ++c) p.bytes.push_back(rgb[c]);
    // Alpha runs from 1 to 255 and starts again, so no pixel is fully transparent.
    if (bands == 4) p.bytes.push_back(static_cast<unsigned char>(1 + i % 255));
  }
  return p;
}

// Grey shades in blocks, with a little noise and a few coloured patches:
// a scene with something grey in it, as daylight shows it.
Pixels greyish_scene(int width, int height, unsigned seed) {
  // The noise comes from a small generator on unsigned arithmetic, which wraps by definition, so a
  // seed gives the same picture on every run.
  Pixels p{width, height, 3, {}};
  unsigned state = seed * 2654435761u + 7;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      // The upper bits are used because the low bits of such a generator repeat quickly. The
      // result lies between -3 and 3.
      const int noise = int((state >> 16) % 7) - 3;
      // Blocks of 37 by 23 pixels with levels from 50 to 189, so the noise cannot leave the range
      // of a byte. At x = 74, y = 0 the level is 50 + 2 * 29 = 108.
      const int level = 50 + ((x / 37 + y / 23) * 29) % 140;
      // Noise pushes red and blue opposite ways and leaves green: level 108 with noise 3 gives
      // 111, 108, 105.
      unsigned char rgb[3] = {static_cast<unsigned char>(level + noise),
                              static_cast<unsigned char>(level),
                              static_cast<unsigned char>(level - noise)};
      if ((x / 50 + y / 40) % 7 == 3) rgb[0] = 200, rgb[1] = 60, rgb[2] = 40;  // a red object
      p.bytes.insert(p.bytes.end(), rgb, rgb + 3);
    }
  return p;
}

// The exposure is 0 here; expect_same_auto_on_both_paths puts in the one its runs are expected to
// apply.
TemperatureVals by_brute_force(const Cast& cast, bool* leaves_a_cast = nullptr) {
  const ExpectedSetting found = brute_force_setting(cast.u, cast.v, ANGLE_DEFAULT);
  // The line speaks of what remains from half a level up (remaining_cast_text).
  if (leaves_a_cast) *leaves_a_cast = found.left() >= 0.5;
  return {found.temperature(), found.angle, 0};
}

}  // namespace

// Rounds to the nearest level just as lit_by_black_body does, so a grey lit here equals the same
// grey in a lit picture.
void lit_grey(int level, double kelvin, unsigned char* rgb) {
  const ref::Rgb white = ref::white_of(ref::black_body(kelvin));
  rgb[0] = static_cast<unsigned char>(std::lround(ref::lit_level(level, white.r)));
  rgb[1] = static_cast<unsigned char>(std::lround(ref::lit_level(level, white.g)));
  rgb[2] = static_cast<unsigned char>(std::lround(ref::lit_level(level, white.b)));
}

Pixels lit_by_black_body(const Pixels& pixels, double kelvin) {
  const ref::Rgb white = ref::white_of(ref::black_body(kelvin));
  const double factor[3] = {white.r, white.g, white.b};
  // The result depends only on channel and level, so 768 table entries replace a calculation for
  // each of the 921,600 colour bytes of a 640 x 480 scene.
  unsigned char table[3][256];
  for (int c = 0; c < 3; ++c)
    for (int level = 0; level < 256; ++level)
      table[c][level] = static_cast<unsigned char>(std::lround(ref::lit_level(level, factor[c])));
  Pixels lit = pixels;
  for (size_t i = 0; i < lit.bytes.size(); ++i) {
    const int channel = int(i % size_t(lit.bands));
    // A fourth band is alpha, which light does not change. This counts on pictures of three or
    // four bands: with one band each byte is taken as red.
    if (channel < 3) lit.bytes[i] = table[channel][lit.bytes[i]];
  }
  return lit;
}

// Cast holds the blue difference first, then the red one, the order nearest_direction reads as u
// and v.
Cast cast_of_colour(const unsigned char* rgb) {
  const double y = KR * rgb[0] + KG * rgb[1] + KB * rgb[2];
  return {rgb[2] - y, rgb[0] - y};
}

// Uniform pictures get their expected setting straight from their one colour. The scenes get
// theirs after they are written, from the file read back, as their cast has to be estimated over
// many pixels.
std::vector<AutoCase> write_auto_cases(const std::string& folder, bool formats_for_gimp) {
  struct Uniform {
    const char* name;
    int width, height, bands, level;
    double kelvin;  // 0: daylight, no cast
    const char* options;
  };
  // A warm bulb to blue sky; gray stays gray under daylight.
  std::vector<Uniform> uniforms = {
      {"warm.png", 64, 48, 3, 128, 3300, ""},
      {"cool-alpha.png", 50, 40, 4, 150, 9000, ""},
      {"cool.tif", 30, 30, 3, 170, 12000, ""},
      {"interlaced.png", 40, 30, 3, 110, 4500, "[interlace]"},
      {"gray.png", 30, 20, 1, 100, 0, ""},
  };
  // Added only where the caller does not ask for formats limited to GIMP's.
  if (!formats_for_gimp) uniforms.push_back({"lossless.webp", 36, 24, 3, 90, 2856, "[lossless]"});
  std::vector<AutoCase> cases;
  for (const Uniform& u : uniforms) {
    unsigned char rgb[3] = {static_cast<unsigned char>(u.level),
                            static_cast<unsigned char>(u.level),
                            static_cast<unsigned char>(u.level)};
    if (u.kelvin > 0) lit_grey(u.level, u.kelvin, rgb);
    AutoCase c{u.name, uniform(u.width, u.height, u.bands, rgb), u.options, {}, false, false};
    // Computed from the rounded bytes and not from the kelvin, since the bytes are what the file
    // holds.
    c.expected = by_brute_force(cast_of_colour(rgb), &c.leaves_a_cast);
    cases.push_back(c);
  }
  // Green lies further across the light line than any lamp's tint: no light
  // gives it, so it is the scene's own colour.
  const unsigned char green[3] = {112, 140, 118};
  // DEFAULT_VALS only fills the place: for a declined case the check looks at the words and at the
  // absence of output files, not at a setting.
  cases.push_back({"green.png", uniform(32, 24, 3, green), "", DEFAULT_VALS, false, true});
  // 640 x 480 is looked at on a grid of every third row and column.
  cases.push_back(
      {"scene.png", lit_by_black_body(greyish_scene(640, 480, 1), 3600), "", {}, false, false});
  cases.push_back(
      {"scene.jpg", lit_by_black_body(greyish_scene(96, 64, 2), 8000), "", {}, false, false});
  for (AutoCase& c : cases) {
    const std::string path = folder + "/" + c.name;
    if (c.name.size() > 4 && c.name.substr(c.name.size() - 4) == ".jpg")
      cjpeg_like_gimp(c.pixels, path, 92);
    else
      vips_write(c.pixels, path, c.options);
    // The uniform pictures and the green one keep the expectation they already have.
    if (c.name.rfind("scene", 0) != 0) continue;
    // JPEG changes the pixels, so the estimate must start from the decoded file and not from the
    // pixels handed to the writer.
    const Pixels decoded = c.name == "scene.jpg" ? djpeg_float(path) : vips_decode(path);
    const CastEstimate estimate =
        estimate_cast(decoded.bytes.data(), decoded.width, decoded.height, decoded.bands);
    c.expected = by_brute_force(estimate.cast, &c.leaves_a_cast);
  }
  return cases;
}

// The stream drops trailing zeros, so 0.6 is written "0.6", not "0.60" as in the dialogs' log
// lines. The text must match the batch output word for word.
std::string setting_words(const TemperatureVals& settings) {
  std::ostringstream words;
  words << "temperature " << settings.temperature << ", angle " << settings.angle;
  return words.str();
}

// Returns what stands between ", auto: " (8 characters, hence the 8 below) and " -> " on the line
// for this file, or "" when there is none. The slash before the name keeps "gray.png" from
// matching a longer name with the same ending.
std::string auto_words(const std::string& output, const std::string& name) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const size_t named = line.find("/" + name + ": ");
    const size_t start = line.find(", auto: ");
    const size_t end = line.find(" -> ");
    if (named != std::string::npos && start != std::string::npos && end != std::string::npos &&
        start < end)
      return line.substr(start + 8, end - start - 8);
  }
  return "";
}

std::string declined_words(const std::string& output, const std::string& name) {
  std::istringstream lines(output);
  const std::string said = ": left as it is: ";
  for (std::string line; std::getline(lines, line);) {
    const size_t named = line.find("/" + name + said);
    // Skips the slash (the 1), the name and the fixed words, which leaves the reason alone.
    if (named != std::string::npos) return line.substr(named + name.size() + 1 + said.size());
  }
  return "";
}

// Gray becomes three equal bands, with alpha kept as a fourth, because the adjusted gray picture
// is expected as RGB. Pictures of three or four bands come back unchanged.
Pixels as_rgb_pixels(const Pixels& in) {
  if (in.bands > 2) return in;
  Pixels rgb{in.width, in.height, in.bands + 2, {}};
  for (size_t i = 0; i < in.bytes.size(); i += size_t(in.bands)) {
    rgb.bytes.insert(rgb.bytes.end(), 3, in.bytes[i]);
    if (in.bands == 2) rgb.bytes.push_back(in.bytes[i + 1]);
  }
  return rgb;
}

void expect_same_auto_on_both_paths(const std::string& vips_output, const std::string& gimp_output,
                                    const std::string& folder, const std::vector<AutoCase>& cases) {
  for (const AutoCase& c : cases) {
    if (c.declined) {
      // Without this check two missing lines would both read as "" and pass the comparison below.
      EXPECT_NE(declined_words(vips_output, c.name), "") << vips_output;
      EXPECT_EQ(declined_words(gimp_output, c.name), declined_words(vips_output, c.name))
          << gimp_output;
      EXPECT_FALSE(exists(folder + "/vips/" + c.name));
      EXPECT_FALSE(exists(folder + "/gimp/" + c.name));
      continue;
    }
    // The expected settings carry the exposure 3 on top of the temperature and angle found.
    const TemperatureVals applied = {c.expected.temperature, c.expected.angle, 3};
    const std::string words = auto_words(vips_output, c.name);
    // Cuts off a note in parentheses after the setting, or nothing where there is none. The next
    // check compares the whole wording, note included, between the two paths.
    EXPECT_EQ(words.substr(0, words.find(" (")), setting_words(applied)) << vips_output;
    EXPECT_EQ(auto_words(gimp_output, c.name), words) << gimp_output;
    TemperatureVals tagged = DEFAULT_VALS;
    // The settings record in GIMP's output must be there and hold what was applied; if it cannot
    // be read, && stops before comparing.
    EXPECT_TRUE(earlier_run_settings(folder + "/gimp/" + c.name, &tagged) &&
                same_settings(tagged, applied))
        << c.name;
    // Lossy output cannot equal the computed pixels, so for JPEG the two paths are only compared
    // with each other.
    if (c.name.find(".jpg") != std::string::npos) {
      EXPECT_TRUE(djpeg_float(folder + "/vips/" + c.name).bytes ==
                  djpeg_float(folder + "/gimp/" + c.name).bytes);
      continue;
    }
    // Worked out from the input file as decoded, so both outputs must match the transform byte for
    // byte and not merely agree with each other.
    const Pixels expected = transformed(as_rgb_pixels(vips_decode(folder + "/" + c.name)), applied);
    EXPECT_TRUE(vips_decode(folder + "/vips/" + c.name).bytes == expected.bytes) << c.name;
    EXPECT_TRUE(vips_decode(folder + "/gimp/" + c.name).bytes == expected.bytes) << c.name;
  }
}
