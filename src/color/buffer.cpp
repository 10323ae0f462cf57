#include "color/buffer.h"

#include <memory>

#include "color/engine/engine.h"

bool process_pixels(const uint8_t* src, uint8_t* dst, size_t pixel_count, int bpp,
                    const TemperatureVals& settings) {
  if (bpp != 3 && bpp != 4) return false;
  const auto prepared = std::make_unique<PreparedSettings>(prepare_settings(settings));
  process_prepared(*prepared, src, dst, pixel_count, bpp);
  return true;
}
