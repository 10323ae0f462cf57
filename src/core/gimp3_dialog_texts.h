// SPDX-License-Identifier: GPL-3.0-or-later
// What the GIMP 3 dialog shows beyond the names, labels and steps of
// controls.h: a tooltip per setting, in a user's words, and the size its
// preview asks for on first opening. The argument blurbs scripts see stay
// those of controls.h.
#pragma once

#include "core/i18n.h"

// Read from the colour model (src/color/transform.cpp): a positive
// temperature takes 50·t·cos θ from B − Y and adds 50·t·sin θ to R − Y with
// the luma kept, so near 1° it takes blue away (and green gains a little),
// near 89° it adds red (and green loses); a negative one does the opposite.
// The exposure is added to the luma, which moves R, G and B alike.
constexpr char TEMPERATURE_TOOLTIP[] =
    N_("How far to shift the colors: positive values warm the image, negative values cool it, "
       "0 leaves it as it is.");
constexpr char ANGLE_TOOLTIP[] =
    N_("Which way the shift turns, in degrees: warming adds yellow-green near 1, orange in "
       "between and red-magenta near 89; cooling adds the opposite, from blue-violet near 1 to "
       "cyan-green near 89.");
constexpr char EXPOSURE_TOOLTIP[] =
    N_("Brightens (positive) or darkens (negative) the image by this many luma levels, on the "
       "0..255 scale, leaving the colors as they are.");

// The preview's first size in pixels, or the previewed area's where that is
// smaller; it grows with the dialog.
constexpr int PREVIEW_FIRST_WIDTH = 480;
constexpr int PREVIEW_FIRST_HEIGHT = 360;
