// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure.h"

#include <cmath>

#include "color/engine/engine.h"
#include "color/light.h"
#include "color/transform.h"
#include "core/settings.h"

namespace {

// Supplies the image side of the Auto measurements: relit copies of a photo, adjusted copies, and
// the distance between two images. lit_by decodes, scales and encodes through decode and encode
// below, while run_auto chains estimate_cast, judge_estimate, setting_for_cast and adjusted, so an
// estimate is turned into a setting even when its verdict is not Accepted. All images are packed
// three-byte pixels held in vectors.
double decode(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// Clamping comes first because a light's factor may exceed 1; the table's narrowing to a byte
// needs 255 times this to stay within 0 to 255.
double encode(double linear) {
  if (linear <= 0) return 0;
  if (linear >= 1) return 1;
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

}  // namespace

std::vector<uint8_t> lit_by(const std::vector<uint8_t>& rgb, double kelvin) {
  const LinearRgb white = light_white(kelvin);
  const double factor[3] = {white.r, white.g, white.b};
  uint8_t table[3][256];
  // An output byte depends only on its channel and level, so 768 entries replace a pow for each
  // byte.
  for (int c = 0; c < 3; ++c)
    for (int level = 0; level < 256; ++level)
      table[c][level] =
          static_cast<uint8_t>(std::lround(255 * encode(decode(level / 255.0) * factor[c])));
  std::vector<uint8_t> out(rgb.size());
  for (size_t i = 0; i < rgb.size(); ++i) out[i] = table[i % 3][rgb[i]];
  return out;
}

double colour_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const size_t pixels = a.size() / 3;
  double total = 0;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = &a[3 * i];
    const uint8_t* q = &b[3 * i];
    const double yp = KR * p[0] + KG * p[1] + KB * p[2], yq = KR * q[0] + KG * q[1] + KB * q[2];
    total += std::hypot((p[2] - yp) - (q[2] - yq), (p[0] - yp) - (q[0] - yq));
  }
  return pixels ? total / static_cast<double>(pixels) : 0;
}

std::vector<uint8_t> adjusted(const std::vector<uint8_t>& rgb, const NeutralSetting& setting) {
  std::vector<uint8_t> out(rgb.size());
  const PreparedPtr prepared = prepare_settings({setting.temperature, setting.angle, 0});
  process_prepared(*prepared, rgb.data(), out.data(), rgb.size() / 3, 3);
  return out;
}

AutoResult run_auto(const std::vector<uint8_t>& rgb, int width, int height) {
  AutoResult result;
  result.estimate = estimate_cast(rgb.data(), width, height, 3);
  result.verdict = judge_estimate(result.estimate);
  result.today = adjusted(rgb, setting_for_cast(result.estimate.cast, ANGLE_DEFAULT));
  // Without acceptance this is the input itself, so its colour difference from the input is
  // exactly 0.
  result.now = result.verdict == AutoVerdict::Accepted ? result.today : rgb;
  return result;
}
