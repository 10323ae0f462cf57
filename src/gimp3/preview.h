// SPDX-License-Identifier: GPL-3.0-or-later
// The live preview: the visible part of the drawable, adjusted.
#pragma once

#include <libgimp/gimpui.h>

// The preview's "invalidated" handler: adjusts the visible rectangle with
// the config's current values and draws it. Never touches the drawable.
void preview_update(GimpPreview* preview, GimpProcedureConfig* config);
