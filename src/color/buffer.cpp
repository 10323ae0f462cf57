#include "color/buffer.h"

#include "color/transform.h"

bool process_pixels(const uint8_t* src, uint8_t* dst, size_t pixel_count, int bpp,
                    const TemperatureVals& settings) {
  if (bpp != 3 && bpp != 4) return false;
  const ChromaShift shift = make_chroma_shift(settings.angle);
  const size_t stride = static_cast<size_t>(bpp);
  for (size_t i = 0; i < pixel_count; ++i) {
    const uint8_t* in = src + i * stride;
    uint8_t* out = dst + i * stride;
    transform_pixel(in, out, shift, settings.temperature, settings.exposure);
    if (bpp == 4) out[3] = in[3];
  }
  return true;
}
