// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels the model works on for a given source format, shared by the
// operation and the GIMP 3 plug-in, so that GIMP's merge of the operation
// and the plug-in's own transfer adjust the same values.
//
// 8-bit non-linear or perceptual sources (every JPEG and PNG GIMP opens)
// take the exact 8-bit engine on R'G'B' u8, as they always have. Every other
// source takes the precise form, on non-linear R'G'B' values of the
// source's own space in a format that keeps its precision and range:
// - 16-bit non-linear or perceptual: R'G'B' u16. The same values the source
//   holds, and no conversion: in GIMP 3.2 on a 17.9 MP 16-bit non-linear
//   photo a copy-only merge takes 20 ms in u16, 79 ms in float;
// - everything else (8-bit linear, 16-bit linear, 32-bit integer, half,
//   float, double): R'G'B' float. A linear 16-bit value converted to
//   non-linear 16 bits would lose up to two steps in the highlights;
//   float loses none. Clamped for integer sources, open (values below 0 and
//   above 1 kept) for half, float and double ones.
// Perceptual values (R~G~B~, sRGB's curve) are the space's non-linear ones
// wherever the space's own curve is sRGB's, as in GIMP's built-in space:
// there a perceptual source above 8 bits is read as R~G~B~ of its type,
// the same values without a conversion (babl has no fast one from R~G~B~
// u16: in GIMP 3.2 it takes 2 s on a 17.9 MP photo, the whole merge).
#pragma once

#include <babl/babl.h>

#include <cstring>
#include <string>

#include "color/adjustment.h"

struct WorkingFormat {
  const Babl* format;  // in the source's space
  PixelLayout layout;
};

namespace working_format_detail {

inline bool named(const Babl* babl, const char* name) {
  return babl && std::strcmp(babl_get_name(babl), name) == 0;
}

// Non-linear (the space's curve) or perceptual (sRGB's curve): the models
// whose names carry ' or ~, colour or grey.
inline bool non_linear_model(const Babl* format) {
  const Babl* model = babl_format_get_model(format);
  for (const char* name : {"R'G'B'", "R'G'B'A", "R~G~B~", "R~G~B~A", "Y'", "Y'A", "Y~", "Y~A"})
    if (babl_model_is(model, name)) return true;
  return false;
}

inline bool perceptual_model(const Babl* format) {
  const Babl* model = babl_format_get_model(format);
  for (const char* name : {"R~G~B~", "R~G~B~A", "Y~", "Y~A"})
    if (babl_model_is(model, name)) return true;
  return false;
}

inline bool srgb_curve(const Babl* space) {
  const Babl *red = nullptr, *green = nullptr, *blue = nullptr;
  babl_space_get(space, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 &red, &green, &blue);
  const Babl* srgb = babl_trc("sRGB");
  return red == srgb && (!green || green == srgb) && (!blue || blue == srgb);
}

// "R'G'B'" or "R'G'B'A", or the perceptual names where they are the same
// values, with the type.
inline const Babl* non_linear_format(const Babl* source, const Babl* space, bool alpha,
                                     const char* type) {
  const bool perceptual = perceptual_model(source) && srgb_curve(babl_format_get_space(source));
  std::string name =
      perceptual ? (alpha ? "R~G~B~A " : "R~G~B~ ") : (alpha ? "R'G'B'A " : "R'G'B' ");
  return babl_format_with_space((name + type).c_str(), space);
}

}  // namespace working_format_detail

// `source` may be null (not known yet): then 8-bit R'G'B'A, as for an
// 8-bit source with alpha. `space` is the space the result is in.
inline WorkingFormat working_format(const Babl* source, const Babl* space) {
  using namespace working_format_detail;
  const bool alpha = !source || babl_format_has_alpha(source);
  const int channels = alpha ? 4 : 3;
  const Babl* type = source ? babl_format_get_type(source, 0) : nullptr;
  const bool integer = !source || named(type, "u8") || named(type, "u16") || named(type, "u32");
  const bool non_linear = !source || babl_format_is_palette(source) || non_linear_model(source);
  if (!source || babl_format_is_palette(source) || (named(type, "u8") && non_linear))
    return {babl_format_with_space(alpha ? "R'G'B'A u8" : "R'G'B' u8", space),
            {SampleType::U8, channels, PreciseRange::Clamped}};
  if (named(type, "u16") && non_linear)
    return {non_linear_format(source, space, alpha, "u16"),
            {SampleType::U16, channels, PreciseRange::Clamped}};
  return {non_linear_format(source, space, alpha, "float"),
          {SampleType::Float, channels, integer ? PreciseRange::Clamped : PreciseRange::Open}};
}
