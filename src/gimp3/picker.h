// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's neutral picker and Auto button, beside the preview's own
// controls: with the picker on, a click in the preview sets the temperature
// and angle that make the clicked point grey; Auto sets those that remove
// the image's own cast. A line under the sliders says what a setting could
// not remove. Both land on the config, as a slider change does.
#pragma once

#include <libgimp/gimpui.h>

void add_neutral_controls(GimpProcedureDialog* dialog, GimpProcedureConfig* config,
                          GimpDrawable* drawable, GimpPreview* preview);
