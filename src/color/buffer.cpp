// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/buffer.h"

#include "color/engine/engine.h"

// Prepares the settings afresh on each call, then runs the pixels through them.
bool process_pixels(const uint8_t* src, uint8_t* dst, size_t pixel_count, int bpp,
                    const TemperatureVals& settings) {
  if (bpp != 3 && bpp != 4) return false;
  // The temporary record lives until process_prepared returns.
  process_prepared(*prepare_settings(settings), src, dst, pixel_count, bpp);
  return true;
}
