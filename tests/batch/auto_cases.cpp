// SPDX-License-Identifier: GPL-3.0-or-later
#include "auto_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "batch/record/read_record.h"
#include "batch/record/xmp_record.h"
#include "color/transform.h"
#include "neutral_search.h"

namespace {

// A picture of one colour: `bands` 1 is gray, 4 adds an alpha that varies.
Pixels uniform(int width, int height, int bands, const unsigned char* rgb) {
  Pixels p{width, height, bands, {}};
  for (int i = 0; i < width * height; ++i) {
    for (int c = 0; c < std::min(bands, 3); ++c) p.bytes.push_back(rgb[c]);
    if (bands == 4) p.bytes.push_back(static_cast<unsigned char>(1 + i % 255));
  }
  return p;
}

// Grey `level` with the model's own cast at `cast_by`.
void cast_grey(int level, const TemperatureVals& cast_by, unsigned char* rgb) {
  rgb[0] = rgb[1] = rgb[2] = static_cast<unsigned char>(level);
  transform_pixel(rgb, rgb, make_chroma_shift(cast_by.angle), cast_by.temperature,
                  cast_by.exposure);
}

// Grey shades in blocks, with a little noise and a few coloured patches,
// then the model's cast at `cast_by`: a scene with something grey in it.
Pixels greyish_scene(int width, int height, const TemperatureVals& cast_by, unsigned seed) {
  Pixels p{width, height, 3, {}};
  unsigned state = seed * 2654435761u + 7;
  const ChromaShift shift = make_chroma_shift(cast_by.angle);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      const int noise = int((state >> 16) % 7) - 3;
      const int level = 50 + ((x / 37 + y / 23) * 29) % 140;
      unsigned char rgb[3] = {static_cast<unsigned char>(level + noise),
                              static_cast<unsigned char>(level),
                              static_cast<unsigned char>(level - noise)};
      if ((x / 50 + y / 40) % 7 == 3) rgb[0] = 200, rgb[1] = 60, rgb[2] = 40;  // a red object
      transform_pixel(rgb, rgb, shift, cast_by.temperature, cast_by.exposure);
      p.bytes.insert(p.bytes.end(), rgb, rgb + 3);
    }
  return p;
}

TemperatureVals of_setting(const NeutralSetting& setting) {
  return {setting.temperature, setting.angle, 0};
}

TemperatureVals by_brute_force(const Cast& cast) {
  const ExpectedSetting found = brute_force_setting(cast.u, cast.v, ANGLE_DEFAULT);
  return {found.temperature(), found.angle, 0};
}

}  // namespace

Cast cast_of_colour(const unsigned char* rgb) {
  const double y = KR * rgb[0] + KG * rgb[1] + KB * rgb[2];
  return {rgb[2] - y, rgb[0] - y};
}

std::vector<AutoCase> write_auto_cases(const std::string& folder, bool formats_for_gimp) {
  struct Uniform {
    const char* name;
    int width, height, bands, level;
    TemperatureVals cast_by;
    const char* options;
  };
  std::vector<Uniform> uniforms = {
      {"warm.png", 64, 48, 3, 128, {-0.3, 40, 0}, ""},
      {"cool-alpha.png", 50, 40, 4, 150, {0.45, 20, 0}, ""},
      {"cool.tif", 30, 30, 3, 170, {0.6, 10, 0}, ""},
      {"interlaced.png", 40, 30, 3, 110, {0.2, 70, 0}, "[interlace]"},
      {"gray.png", 30, 20, 1, 100, {0, 30, 0}, ""},
  };
  if (!formats_for_gimp)
    uniforms.push_back({"lossless.webp", 36, 24, 3, 90, {-0.6, 60, 0}, "[lossless]"});
  std::vector<AutoCase> cases;
  for (const Uniform& u : uniforms) {
    unsigned char rgb[3];
    cast_grey(u.level, u.cast_by, rgb);
    AutoCase c{u.name, uniform(u.width, u.height, u.bands, rgb), u.options, {}, false};
    c.expected = by_brute_force(cast_of_colour(rgb));
    cases.push_back(c);
  }
  // Green lies off every direction the angles offer.
  const unsigned char green[3] = {112, 140, 118};
  cases.push_back(
      {"green.png", uniform(32, 24, 3, green), "", by_brute_force(cast_of_colour(green)), true});
  // 640 x 480 is looked at on a grid of every third row and column.
  cases.push_back({"scene.png", greyish_scene(640, 480, {0.35, 50, 0}, 1), "", {}, false});
  cases.push_back({"scene.jpg", greyish_scene(96, 64, {-0.25, 35, 0}, 2), "", {}, false});
  for (AutoCase& c : cases) {
    const std::string path = folder + "/" + c.name;
    if (c.name.size() > 4 && c.name.substr(c.name.size() - 4) == ".jpg")
      cjpeg_like_gimp(c.pixels, path, 92);
    else
      vips_write(c.pixels, path, c.options);
    if (c.name.rfind("scene", 0) != 0) continue;
    const Pixels decoded = c.name == "scene.jpg" ? djpeg_float(path) : vips_decode(path);
    const CastEstimate estimate =
        estimate_cast(decoded.bytes.data(), decoded.width, decoded.height, decoded.bands);
    c.expected = of_setting(setting_for_cast(estimate.cast, ANGLE_DEFAULT));
  }
  return cases;
}

std::string setting_words(const TemperatureVals& settings) {
  std::ostringstream words;
  words << "temperature " << settings.temperature << ", angle " << settings.angle;
  return words.str();
}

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
    const TemperatureVals applied = {c.expected.temperature, c.expected.angle, 3};
    const std::string words = auto_words(vips_output, c.name);
    EXPECT_EQ(words.substr(0, words.find(" (")), setting_words(applied)) << vips_output;
    EXPECT_EQ(auto_words(gimp_output, c.name), words) << gimp_output;
    TemperatureVals tagged = DEFAULT_VALS;
    EXPECT_TRUE(earlier_run_settings(folder + "/gimp/" + c.name, &tagged) &&
                same_settings(tagged, applied))
        << c.name;
    if (c.name.find(".jpg") != std::string::npos) {
      EXPECT_TRUE(djpeg_float(folder + "/vips/" + c.name).bytes ==
                  djpeg_float(folder + "/gimp/" + c.name).bytes);
      continue;
    }
    const Pixels expected = transformed(as_rgb_pixels(vips_decode(folder + "/" + c.name)), applied);
    EXPECT_TRUE(vips_decode(folder + "/vips/" + c.name).bytes == expected.bytes) << c.name;
    EXPECT_TRUE(vips_decode(folder + "/gimp/" + c.name).bytes == expected.bytes) << c.name;
  }
}
