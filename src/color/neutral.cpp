// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/neutral.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "color/transform.h"
#include "core/settings.h"

namespace {

constexpr int HUNDREDTHS = 100;

Cast left_by(const Cast& cast, int hundredths, int angle) {
  const ChromaShift shift = make_chroma_shift(angle);
  const double t = static_cast<double>(hundredths) / HUNDREDTHS;
  return {cast.u - SHIFT_SCALE * t * shift.c, cast.v + SHIFT_SCALE * t * shift.s};
}

double size_of(const Cast& cast) { return std::hypot(cast.u, cast.v); }

}  // namespace

NeutralSetting setting_for_cast(const Cast& cast, int current_angle) {
  const int lowest = static_cast<int>(std::lround(TEMPERATURE_MIN * HUNDREDTHS));
  const int highest = static_cast<int>(std::lround(TEMPERATURE_MAX * HUNDREDTHS));
  // Residuals that differ only by rounding (1 degree against 89 on a pure
  // green cast) are ties.
  const double tie = 1e-9 * (1 + size_of(cast));
  NeutralSetting best;
  int best_hundredths = 0;
  double best_size = -1;
  for (int angle = ANGLE_MIN; angle <= ANGLE_MAX; ++angle) {
    // Along one angle the residual is a parabola in t: the grid value next
    // to its vertex, inside the range, is the best there.
    const ChromaShift shift = make_chroma_shift(angle);
    const double vertex = (cast.u * shift.c - cast.v * shift.s) / SHIFT_SCALE;
    const int hundredths =
        std::clamp(static_cast<int>(std::lround(vertex * HUNDREDTHS)), lowest, highest);
    const Cast remaining = left_by(cast, hundredths, angle);
    const double size = size_of(remaining);
    bool better = best_size < 0 || size < best_size - tie;
    if (!better && size <= best_size + tie) {
      const int shorter = std::abs(hundredths) - std::abs(best_hundredths);
      better = shorter < 0 || (shorter == 0 && std::abs(angle - current_angle) <
                                                   std::abs(best.angle - current_angle));
    }
    if (better) {
      best = {static_cast<double>(hundredths) / HUNDREDTHS, angle, remaining};
      best_hundredths = hundredths;
      best_size = size;
    }
  }
  return best;
}

CastSample sample_cast(const uint8_t* pixels, int width, int height, int bpp, int x, int y,
                       int radius) {
  CastSample sample;
  if (!pixels || width <= 0 || height <= 0 || radius < 0) return sample;
  const long left = std::max(0L, static_cast<long>(x) - radius);
  const long right = std::min(static_cast<long>(width) - 1, static_cast<long>(x) + radius);
  const long top = std::max(0L, static_cast<long>(y) - radius);
  const long bottom = std::min(static_cast<long>(height) - 1, static_cast<long>(y) + radius);
  double u = 0, v = 0;
  for (long row = top; row <= bottom; ++row)
    for (long column = left; column <= right; ++column) {
      const uint8_t* p = pixels + (static_cast<size_t>(row) * width + column) * bpp;
      if (std::min({p[0], p[1], p[2]}) == 0 || std::max({p[0], p[1], p[2]}) == 255) continue;
      YuvPixel yuv;
      rgb_to_yuv(p, &yuv);
      u += yuv.u;
      v += yuv.v;
      ++sample.pixels;
    }
  const double n = static_cast<double>(sample.pixels);
  if (sample.pixels > 0) sample.cast = {u / n, v / n};
  return sample;
}
