// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/auto_read.h"

#include "gimp2/cast_read.h"

// Estimates the cast over the selection bounds alone. When there are none, no pixel is read, the
// caller's rectangle is zeroed and the default outcome carries the setting of no cast.
AutoOutcome auto_over_selection(GimpDrawable* drawable, const HighPrecision* precision,
                                int current_angle, PixelRect* rect) {
  if (!selection_rect(drawable->drawable_id, rect)) {
    *rect = {0, 0, 0, 0};
    AutoOutcome nothing;
    nothing.setting = setting_for_cast(Cast{}, current_angle);
    return nothing;
  }
  return auto_outcome(estimate_drawable_cast(drawable, precision, *rect), current_angle);
}
