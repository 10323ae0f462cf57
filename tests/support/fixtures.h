// SPDX-License-Identifier: GPL-3.0-or-later
// Small test images and what the colour model makes of them.
#pragma once

#include <string>
#include <vector>

#include "core/settings.h"

struct Fixture {
  int width;
  int height;
  int bpp;  // 3: RGB, 4: RGBA
  std::vector<unsigned char> bytes;
};

// Random colours (seeded, so runs repeat) with the documented examples, greys,
// black and white at the start; for RGBA also fully transparent pixels.
Fixture make_fixture(int width, int height, int bpp, unsigned seed);

// The fixture adjusted by the pure transform, inside the rectangle only.
std::vector<unsigned char> expected_bytes(const Fixture& fixture, const TemperatureVals& settings,
                                          int x, int y, int w, int h);
std::vector<unsigned char> expected_bytes(const Fixture& fixture, const TemperatureVals& settings);

// Parses a line of emitted bytes.
std::vector<unsigned char> parse_bytes(const std::string& line);

// The settings record's stored 16-byte form, in host byte order.
std::vector<unsigned char> stored_block(const TemperatureVals& settings);
