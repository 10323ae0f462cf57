// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include <cstring>
#include <random>
#include <sstream>

#include "color/transform.h"

Fixture make_fixture(int width, int height, int bpp, unsigned seed) {
  Fixture fixture{width, height, bpp, std::vector<unsigned char>(size_t(width) * height * bpp)};
  std::mt19937 generator(seed);
  // Keeps the low 8 bits of each 32-bit draw. The standard fixes the mt19937 sequence, so a seed
  // gives the same bytes everywhere.
  for (auto& b : fixture.bytes) b = static_cast<unsigned char>(generator());
  const unsigned char chosen[][3] = {{68, 32, 130},   {241, 194, 107}, {139, 2, 172},
                                     {128, 128, 128}, {200, 100, 50},  {10, 200, 30},
                                     {255, 255, 255}, {0, 0, 0},       {3, 3, 3}};
  // Nine colours, or fewer when the image has fewer pixels.
  const size_t count = std::min<size_t>(sizeof chosen / sizeof chosen[0], size_t(width) * height);
  // Copies three bytes per pixel, so an RGBA pixel keeps its random alpha here.
  for (size_t i = 0; i < count; ++i) std::memcpy(&fixture.bytes[i * bpp], chosen[i], 3);
  if (bpp == 4) {
    // Pixels 0, 5, 10 and so on become transparent, which includes the chosen colours at 0 and 5.
    for (size_t i = 0; i < fixture.bytes.size() / 4; i += 5) fixture.bytes[i * 4 + 3] = 0;
    // Pixel 3, the mid grey, is not a multiple of 5; its random alpha is made fully opaque.
    fixture.bytes[3 * 4 + 3] = 255;
  }
  return fixture;
}

std::vector<unsigned char> expected_bytes(const Fixture& fixture, const TemperatureVals& settings,
                                          int x, int y, int w, int h) {
  // Starting from a copy leaves pixels outside the rectangle as they were. The rectangle is not
  // clipped, so it must lie within the fixture.
  std::vector<unsigned char> out = fixture.bytes;
  const ChromaShift shift = make_chroma_shift(settings.angle);
  for (int row = y; row < y + h; ++row)
    for (int column = x; column < x + w; ++column) {
      // With width 10 and bpp 4, row 2, column 3 starts at byte (2 * 10 + 3) * 4 = 92.
      unsigned char* pixel = &out[(size_t(row) * fixture.width + column) * fixture.bpp];
      transform_pixel(pixel, pixel, shift, settings.temperature, settings.exposure);
    }
  return out;
}

std::vector<unsigned char> expected_bytes(const Fixture& fixture, const TemperatureVals& settings) {
  return expected_bytes(fixture, settings, 0, 0, fixture.width, fixture.height);
}

std::vector<unsigned char> parse_bytes(const std::string& line) {
  std::istringstream in(line);
  std::vector<unsigned char> bytes;
  // Extracts into an int because reading into an unsigned char would take single characters. Stops
  // at the first non-number; an empty line gives an empty vector.
  for (int value; in >> value;) bytes.push_back(static_cast<unsigned char>(value));
  return bytes;
}

std::vector<unsigned char> stored_block(const TemperatureVals& settings) {
  std::vector<unsigned char> block(sizeof settings);
  std::memcpy(block.data(), &settings, sizeof settings);
  return block;
}
