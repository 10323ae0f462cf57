// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's live preview.
#pragma once

#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include "core/settings.h"
#include "gimp2/precision.h"

// What a redraw adjusts, for as long as the dialog lives.
struct PreviewSource {
  const TemperatureVals* settings;  // as the dialog's sliders stand
  const HighPrecision* precision;   // nullptr for an 8-bit image
};

// Handler of the preview's "invalidated" signal: adjusts the visible
// rectangle with the dialog's settings as they stand and draws it. An image
// above 8 bits is adjusted at its precision and drawn converted to 8 bits.
void preview_update(GimpPreview* preview, const PreviewSource* source);
