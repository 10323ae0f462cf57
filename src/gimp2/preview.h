// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's live preview.
#pragma once

#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include "core/settings.h"

// Handler of the preview's "invalidated" signal: adjusts the visible
// rectangle with the dialog's settings as they stand and draws it.
void preview_update(GimpPreview* preview, const TemperatureVals* settings);
