// SPDX-License-Identifier: GPL-3.0-or-later
// One rectangle of plain memory through the colour transform.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/settings.h"

// Adjusts pixel_count pixels of bpp bytes each (3: RGB, 4: RGBA) from src
// into dst; alpha is copied unchanged and the colour of a transparent pixel
// is adjusted like any other. src and dst may be the same buffer. Returns
// false, touching nothing, for any other bpp.
bool process_pixels(const uint8_t* src, uint8_t* dst, size_t pixel_count, int bpp,
                    const TemperatureVals& settings);
