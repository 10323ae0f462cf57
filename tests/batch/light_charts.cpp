// SPDX-License-Identifier: GPL-3.0-or-later
#include "light_charts.h"

#include <cmath>
#include <cstdio>

#include "auto_cases.h"
#include "light_reference.h"

namespace {

namespace ref = light_reference;

// Eight patches: (170 - 100) / 10 + 1, so a chart is 128 x 16 pixels.
constexpr int PATCH = 16;
constexpr int FIRST_GREY = 100, LAST_GREY = 170, GREY_STEP = 10;
constexpr int PATCHES = (LAST_GREY - FIRST_GREY) / GREY_STEP + 1;

// Integer division steps the grey once per patch: x from 0 to 15 gives 100, x = 127 gives 170.
int grey_at(int x) { return FIRST_GREY + GREY_STEP * (x / PATCH); }

}  // namespace

Pixels lit_chart(double kelvin) {
  Pixels chart{PATCHES * PATCH, PATCH, 3, {}};
  for (int y = 0; y < chart.height; ++y)
    for (int x = 0; x < chart.width; ++x) {
      unsigned char rgb[3];
      const int level = grey_at(x);
      rgb[0] = rgb[1] = rgb[2] = static_cast<unsigned char>(level);
      // At 0 the pixel stays neutral, the daylight case.
      if (kelvin > 0) lit_grey(level, kelvin, rgb);
      chart.bytes.insert(chart.bytes.end(), rgb, rgb + 3);
    }
  return chart;
}

Image16 lit_chart16(double kelvin) {
  const ref::Rgb white = ref::white_of(ref::black_body(kelvin));
  // White's three channels serve as per-channel factors, the same for every grey.
  const double factor[3] = {white.r, white.g, white.b};
  Image16 chart{PATCHES * PATCH, PATCH, 3, {}, ""};
  for (int y = 0; y < chart.height; ++y)
    for (int x = 0; x < chart.width; ++x)
      for (double f : factor)
        chart.samples.push_back(
            static_cast<uint16_t>(std::lround(257 * ref::lit_level(grey_at(x), f))));
  // 257 maps 255 to 65535, so rounding here costs at most half of 1/257 of a level.
  return chart;
}

Pixels lit_greys(int width, int height, double kelvin) {
  Pixels greys{width, height, 3, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Runs row by row from 70 to at most 189, so the tint needs no clamping; 120 * width *
      // height must fit an int.
      const int level = 70 + 120 * (x + y * width) / (width * height);
      // Red and blue move in opposite directions, and any five neighbours in a row average to no
      // tint.
      const int tint = (x + 2 * y) % 5 - 2;  // a level or two of colour either way
      greys.bytes.insert(greys.bytes.end(), {static_cast<unsigned char>(level + tint),
                                             static_cast<unsigned char>(level),
                                             static_cast<unsigned char>(level - tint)});
    }
  return lit_by_black_body(greys, kelvin);
}

std::vector<double> levels(const Pixels& pixels) {
  // Iterators do not convert to double, so the braces pick the range constructor and widen each
  // byte.
  return {pixels.bytes.begin(), pixels.bytes.end()};
}

std::vector<double> levels(const Image16& image) {
  std::vector<double> out;
  for (uint16_t sample : image.samples) out.push_back(sample / 257.0);
  return out;
}

double cast_left(const std::vector<double>& rgb, const std::vector<double>* reference) {
  double total = 0;
  // `reference` is indexed alongside without a check, so it must hold at least as many samples as
  // `rgb`.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const ref::Cast c = ref::cast_of_rgb(rgb[i], rgb[i + 1], rgb[i + 2]);
    ref::Cast r = {0, 0};
    if (reference) r = ref::cast_of_rgb((*reference)[i], (*reference)[i + 1], (*reference)[i + 2]);
    total += std::hypot(c.u - r.u, c.v - r.v);
  }
  // Needs at least one pixel, or this is 0 / 0.
  return total / double(rgb.size() / 3);
}

double report_cast_left(const char* what, double before, double after) {
  std::printf("%s: cast on the greys %5.2f levels, after %5.2f (%.2f)\n", what, before, after,
              after / before);
  // 8 levels before and 2 after give 0.25; `before` must not be 0.
  return after / before;
}
