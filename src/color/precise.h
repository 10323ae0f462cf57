// SPDX-License-Identifier: GPL-3.0-or-later
// The model in floating point, for every precision the exact 8-bit path does
// not take (16- and 32-bit integers, half, float, double; linear images once
// converted to the non-linear R'G'B' of their space).
//
// The same formulas as the 8-bit model, on R'G'B' values on the 0..1 scale
// (the model's 0..255 divided by 255): luma Y = KR R + KG G + KB B from the
// model's weights, the differences U = B - Y and V = R - Y, the shift of
// 50 t along the angle (U - 50 t cos a, V + 50 t sin a, over 255) and the
// exposure e added to the luma (e / 255), then back: R' = V' + Y', B' = U' +
// Y', and green solved from the luma after red and blue,
// G' = (Y' - KR R' - KB B') / KG. Without the 8-bit model's truncation to
// whole levels. Written out, R' = R + (50 t sin a + e) / 255 and B' = B +
// (e - 50 t cos a) / 255 exactly, and G' = G + (e - KR (R' - R) - KB (B' - B))
// / (255 KG) after the clamps: that is how it is evaluated, in float, so that
// temperature 0 and exposure 0 give back every value as it was.
//
// Values that come in an integer format (Range::Clamped) have red and blue
// clamped to 0..1 before green is solved, as in the 8-bit model, and green
// clamped; values that come as floats (Range::Open) are not clamped, so
// values above 1 or below 0 stay as the formulas give them.
//
// How the two forms relate: an 8-bit colour widened to 16 bits (times 257),
// adjusted here and read back at 8 bits (rounded), is within 1 level of the
// exact 8-bit result, for every one of the 16.7 M colours (tested at several
// settings); the mean difference, the 8-bit model's truncation to whole
// levels, is 0.02 to 0.64 of a level over all colours, by the setting (less
// where many colours clamp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/settings.h"

enum class PreciseRange {
  Clamped,  // integer samples: red and blue clamped before green is solved, green clamped
  Open,     // float samples: nothing clamped
};

struct PreciseSettings {
  TemperatureVals settings;
  float red_offset;      // (50 t sin a + e) / 255
  float blue_offset;     // (e - 50 t cos a) / 255
  float green_offset;    // what green gets when neither red nor blue clamps
  float green_exposure;  // e / (255 KG): green's share before red's and blue's are taken out
  float red_weight;      // KR / KG
  float blue_weight;     // KB / KG
};

PreciseSettings prepare_precise(const TemperatureVals& settings);

// Pixel layouts the precise form takes, interleaved R'G'B' or R'G'B'A.
enum class PreciseSamples { Float, U16 };

struct PreciseFormat {
  PreciseSamples samples = PreciseSamples::Float;
  int channels = 4;  // 3 or 4; alpha is copied
  // Float samples may be either; U16 samples are always clamped.
  PreciseRange range = PreciseRange::Open;
  size_t bytes_per_pixel() const {
    return size_t(channels) * (samples == PreciseSamples::Float ? 4 : 2);
  }
};

// Adjusts pixel_count pixels; src and dst may be the same buffer. U16
// samples are read as value times the float nearest 1 / 65535 and written
// rounded to the nearest; at temperature 0 and exposure 0 every word comes
// back as it was.
// Single-threaded, and safe to call from many threads at once.
void process_precise(const PreciseSettings& prepared, const PreciseFormat& format, const void* src,
                     void* dst, size_t pixel_count);
