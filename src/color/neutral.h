// SPDX-License-Identifier: GPL-3.0-or-later
// From a colour cast to the setting that removes it. The model moves a
// pixel's colour differences (u = B - Y, v = R - Y) by 50 t levels along
// (-cos a, +sin a) and leaves the luma alone, so a cast (u0, v0) is gone
// when 50 t cos a = u0 and 50 t sin a = -v0: blue and cyan casts take t > 0,
// red and yellow ones t < 0. Green and magenta casts lie off every
// direction the angles 1..89 offer; the nearest reachable setting removes
// what it can, and the rest is reported.
#pragma once

#include <cstdint>

// A mean colour difference from grey, in levels: u = B - Y, v = R - Y.
struct Cast {
  double u = 0;
  double v = 0;
};

struct NeutralSetting {
  double temperature = 0;  // on the dialog's grid: a whole number of hundredths
  int angle = 0;           // whole degrees, 1..89
  Cast remaining;          // the cast the setting leaves, before rounding to bytes
};

// The temperature (in hundredths, -1..1) and angle (1..89) that bring the
// cast nearest to grey. Of settings that leave the same cast, the one with
// the smaller |temperature|, then the angle nearest `current_angle`: a cast
// of zero gives temperature 0 at the current angle.
NeutralSetting setting_for_cast(const Cast& cast, int current_angle);

// The mean cast of the unclipped pixels (no channel at 0 or 255) in the
// square of `radius` around (x, y), cut to the buffer: rows of `width`
// packed pixels of `bpp` bytes (3: RGB, 4: RGBA; alpha is not looked at).
struct CastSample {
  Cast cast;
  long pixels = 0;  // how many were averaged: none when all were clipped
};
CastSample sample_cast(const uint8_t* pixels, int width, int height, int bpp, int x, int y,
                       int radius);

// The cast of an image, estimated from the pixels that look nearly grey:
// among the pixels of middling luma, starting from their median colour,
// the mean of those whose colour lies near the estimate for their luma, a
// few times over with a narrowing radius. Where too few pixels qualify the
// plain mean of those pixels stands. A model cast moves an image's colours,
// and so the estimate, by the same amount, as long as few pixels clip;
// scenes of mostly one colour have no grey to find. Large images are
// subsampled on a grid.
struct CastEstimate {
  Cast cast;
  long pixels = 0;         // how many pixels the final mean took
  bool near_grey = false;  // false: the plain mean (too few near-grey pixels)
  long sampled = 0;        // the pixels of middling luma looked at
  long supporting = 0;     // of those, how many lie near grey once `cast` is removed
};
CastEstimate estimate_cast(const uint8_t* pixels, int width, int height, int bpp);

// The rows estimate_cast looks at: `first`, `first + step`, ..., `rows` of
// them; at least one of any image with pixels. A host that fetches pixels row by row (a plug-in, a
// streamed file) can read only these and hand them to estimate_cast_from_grid_rows, packed in
// order, for the same estimate.
struct EstimateGrid {
  long step = 1;
  long first = 0;  // the first row
  long rows = 0;
  long first_column = 0;  // the columns: first_column, first_column + step, ...
};
EstimateGrid estimate_grid(int width, int height);
CastEstimate estimate_cast_from_grid_rows(const uint8_t* grid_rows, int width, int height, int bpp);

// Whether Auto should remove an estimated cast, or leave the setting as it
// is: it accepts only a cast that a light can cause, that the model can
// mostly remove, and that enough of the image bears out.
enum class AutoVerdict {
  Accepted,
  NothingToGoBy,  // no pixel of middling luma was looked at
  NotALight,      // further across the light line than any lamp's tint
  TooStrong,      // yellow to red, twice the model's reach or more: more often the scene's colour
  TooFewGreys,    // too few pixels near grey once it is removed
};
AutoVerdict judge_estimate(const CastEstimate& estimate);

// The limits judge_estimate applies; bench/light measures them on photos.
// Across the light line, as a lamp's tint (Duv, light_line.h), at most
// ANSI C78.377's tolerance for lamps, 0.006, toward green: daylight itself
// (D65) lies at +0.0032, CIE's cool white and tri-band fluorescent lamps
// within +0.0037, photos with grey in them under black bodies within
// +0.0013; CIE's old halophosphate lamps F1 and F5 lie at +0.0072 and
// +0.0108, a bluish photo of water at +0.0108, moss at +0.040.
constexpr double AUTO_GREENEST_DUV = 0.006;
// Half that toward magenta, where lamps seldom lie (CIE F4 at -0.0008;
// photos with grey in them under black bodies within -0.0011), while a
// photo of sea on sand estimates to -0.0080.
constexpr double AUTO_MAGENTA_DUV = 0.003;
// Under twice the model's reach: an estimate of autumn leaves is 109
// levels, on the line at 2300 K; grey things under a 2856 K bulb give 72
// to 102, those under 3300 K 56 to 79.
constexpr double AUTO_STRONGEST = 100;
// Near grey once removed, at least this share of the sampled pixels: a
// close-up of seeds before orange flowers, which the other limits let
// through, has 0.03; photos with grey in them under warm and cool light
// have 0.30 and more.
constexpr double AUTO_FEWEST_GREYS = 0.2;
