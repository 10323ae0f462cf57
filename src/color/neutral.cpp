// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/neutral.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "color/light_line.h"
#include "color/transform.h"
#include "core/settings.h"

namespace {

constexpr int HUNDREDTHS = 100;

Cast left_by(const Cast& cast, int hundredths, const ChromaShift& shift) {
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
    const Cast remaining = left_by(cast, hundredths, shift);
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

namespace {

// Pixels of middling luma only: in the darkest and brightest a cast is
// mostly noise, or clipped. Clipped pixels are not left out one by one: a
// cast pushes pixels into and out of clipping, which on real photos moved
// the estimate by up to 20 levels; this range keeps most of them out.
constexpr float DARKEST = 40;
constexpr float BRIGHTEST = 200;
// At most about this many pixels are looked at: on a grid, evenly over the
// image. More changed the estimate of real photos by under 0.1 level.
constexpr long SAMPLES = 1L << 16;
// The radius around the estimate, as a share of the pixel's luma, in each
// refinement; never under a few levels.
constexpr float RADII[] = {0.5f, 0.3f, 0.18f, 0.11f};
constexpr float SMALLEST_RADIUS = 3;
// Fewer near-grey pixels than this share of those looked at: the plain mean.
constexpr double FEWEST = 0.02;

struct Sampled {
  float y, u, v;
};

float median(std::vector<float>* values) {
  auto middle = values->begin() + static_cast<std::ptrdiff_t>(values->size() / 2);
  std::nth_element(values->begin(), middle, values->end());
  return *middle;
}

}  // namespace

EstimateGrid estimate_grid(int width, int height) {
  EstimateGrid grid;
  if (width <= 0 || height <= 0) return grid;
  const long area = static_cast<long>(width) * height;
  while (area / (grid.step * grid.step) > SAMPLES) ++grid.step;
  // In the middle of each step, but never past an image one pixel wide or
  // high, which would leave nothing looked at.
  grid.first = std::min<long>(grid.step / 2, height - 1);
  grid.first_column = std::min<long>(grid.step / 2, width - 1);
  grid.rows = (height - 1 - grid.first) / grid.step + 1;
  return grid;
}

namespace {

// How many of the sampled pixels lie within the narrowest radius of `cast`:
// near grey once it is removed.
long near_grey_count(const std::vector<Sampled>& sampled, const Cast& cast) {
  const float radius_share = RADII[std::size(RADII) - 1];
  const float cu = static_cast<float>(cast.u), cv = static_cast<float>(cast.v);
  long count = 0;
  for (const Sampled& s : sampled) {
    const float radius = std::max(SMALLEST_RADIUS, radius_share * s.y);
    const float du = s.u - cu, dv = s.v - cv;
    if (du * du + dv * dv <= radius * radius) ++count;
  }
  return count;
}

// The estimate from the grid's rows, wherever they are: `row_at(k)` is the
// k-th of them.
template <typename RowAt>
CastEstimate estimate_from_rows(int width, int height, int bpp, RowAt row_at) {
  CastEstimate estimate;
  const EstimateGrid grid = estimate_grid(width, height);
  std::vector<Sampled> sampled;
  sampled.reserve(static_cast<size_t>(grid.rows * (width / grid.step + 1)));
  for (long k = 0; k < grid.rows; ++k) {
    const uint8_t* row = row_at(k);
    for (long column = grid.first_column; column < width; column += grid.step) {
      // The model's luma in single precision: an estimate, not a render.
      const uint8_t* p = row + static_cast<size_t>(column) * bpp;
      const float y = static_cast<float>(KR) * p[0] + static_cast<float>(KG) * p[1] +
                      static_cast<float>(KB) * p[2];
      if (y >= DARKEST && y <= BRIGHTEST) sampled.push_back({y, p[2] - y, p[0] - y});
    }
  }
  estimate.sampled = static_cast<long>(sampled.size());
  if (sampled.empty()) return estimate;
  // The fallback: the plain mean.
  double u = 0, v = 0;
  for (const Sampled& s : sampled) u += s.u, v += s.v;
  const double all = static_cast<double>(sampled.size());
  estimate.cast = {u / all, v / all};
  estimate.pixels = static_cast<long>(sampled.size());
  // The refinements start from the median colour, which a few strongly
  // coloured objects do not pull away as they pull the mean.
  std::vector<float> us, vs;
  us.reserve(sampled.size());
  vs.reserve(sampled.size());
  for (const Sampled& s : sampled) us.push_back(s.u), vs.push_back(s.v);
  Cast current{median(&us), median(&vs)};
  for (const float share : RADII) {
    u = v = 0;
    long taken = 0;
    for (const Sampled& s : sampled) {
      const float radius = std::max(SMALLEST_RADIUS, share * s.y);
      const float du = s.u - static_cast<float>(current.u),
                  dv = s.v - static_cast<float>(current.v);
      if (du * du + dv * dv > radius * radius) continue;
      u += s.u, v += s.v;
      ++taken;
    }
    if (static_cast<double>(taken) < FEWEST * all) break;
    const double n = static_cast<double>(taken);
    current = {u / n, v / n};
    estimate.cast = current;
    estimate.pixels = taken;
    estimate.near_grey = true;
  }
  estimate.supporting = near_grey_count(sampled, estimate.cast);
  return estimate;
}

}  // namespace

CastEstimate estimate_cast(const uint8_t* pixels, int width, int height, int bpp) {
  if (!pixels || width <= 0 || height <= 0) return {};
  const EstimateGrid grid = estimate_grid(width, height);
  const size_t row_bytes = static_cast<size_t>(width) * bpp;
  return estimate_from_rows(width, height, bpp, [&](long k) {
    return pixels + static_cast<size_t>(grid.first + k * grid.step) * row_bytes;
  });
}

CastEstimate estimate_cast_from_grid_rows(const uint8_t* grid_rows, int width, int height,
                                          int bpp) {
  if (!grid_rows || width <= 0 || height <= 0) return {};
  const size_t row_bytes = static_cast<size_t>(width) * bpp;
  return estimate_from_rows(width, height, bpp,
                            [&](long k) { return grid_rows + static_cast<size_t>(k) * row_bytes; });
}

AutoVerdict judge_estimate(const CastEstimate& estimate) {
  if (estimate.sampled <= 0) return AutoVerdict::NothingToGoBy;
  // Strength first: under lights far warmer than the model reaches (a
  // candle, a match), blue clips in most pixels and blurs the tint, yet the
  // Light choice serves them. No light's cast is that strong in any
  // direction but yellow to red.
  const Cast& cast = estimate.cast;
  if (std::hypot(cast.u, cast.v) >= AUTO_STRONGEST)
    return cast.u <= 0 && cast.v >= 0 ? AutoVerdict::TooStrong : AutoVerdict::NotALight;
  const LightLineDistance across = distance_from_light_line(cast);
  if (across.duv > AUTO_GREENEST_DUV || across.duv < -AUTO_MAGENTA_DUV)
    return AutoVerdict::NotALight;
  if (static_cast<double>(estimate.supporting) <
      AUTO_FEWEST_GREYS * static_cast<double>(estimate.sampled))
    return AutoVerdict::TooFewGreys;
  return AutoVerdict::Accepted;
}
