// SPDX-License-Identifier: GPL-3.0-or-later
// Runs quorvant:temperature in this process through GEGL's own API, the way
// GIMP does: a buffer source, the operation, a write to another buffer, with
// GEGL's threads doing the splitting.
#pragma once

#include <gegl.h>

#include <cstdint>
#include <string>
#include <vector>

// gegl_init and the freshly built operation (QUORVANT_GEGL_MODULE_DIR), once,
// in a private home (nothing the user installed is loaded). False when the
// operation did not register.
bool gegl_start();

void set_gegl_threads(int threads);

struct OpSettings {
  double temperature;
  int angle;
  int exposure;
};

// Processes `pixels` (width x height in `format`) and returns the bytes of
// `roi` of the result in the same format. The output buffer covers only the
// rectangle, so GEGL computes just that part.
std::vector<uint8_t> run_temperature(const std::vector<uint8_t>& pixels, const Babl* format,
                                     int width, int height, const GeglRectangle& roi,
                                     const OpSettings& settings);

// Loads an image file through gegl:load as `format` bytes; width and height
// are set. Empty when it cannot be read.
std::vector<uint8_t> load_image(const std::string& path, const Babl* format, int* width,
                                int* height);

// Writes width x height pixels in `format` as an 8-bit PNG through
// gegl:png-save.
void save_png(const std::vector<uint8_t>& bytes, const Babl* format, int width, int height,
              const std::string& path);
