// SPDX-License-Identifier: GPL-3.0-or-later
// What the GIMP 3 dialog and the layer filter show beyond the names, labels
// and steps of controls.h: a tooltip per setting, in a user's words, and the
// size the dialog's preview asks for on first opening. The argument blurbs
// scripts see stay those of controls.h.
#pragma once

#include "core/i18n.h"

// Read from the colour model (src/color/transform.cpp): a positive
// temperature takes 50·t·cos θ from B − Y and adds 50·t·sin θ to R − Y with
// the luma kept, so near 1° it takes blue away (and green gains a little),
// near 89° it adds red (and green loses); a negative one does the opposite.
// The exposure is added to the luma, which moves R, G and B alike.
// GIMP's manner: one short sentence each. The layer filter shows the same
// texts on its sliders (src/gegl/temperature.cpp).
constexpr char TEMPERATURE_TOOLTIP[] =
    N_("Positive values warm the image, negative values cool it.");
constexpr char ANGLE_TOOLTIP[] =
    N_("Which way the colors shift: warming adds yellow near 1 and red near 89.");
constexpr char EXPOSURE_TOOLTIP[] = N_("Brighten or darken the image without changing its colors.");

// The preview's first size in pixels, or the previewed area's where that is
// smaller; it grows with the dialog.
constexpr int PREVIEW_FIRST_WIDTH = 480;
constexpr int PREVIEW_FIRST_HEIGHT = 360;
