// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's neutral picker and Auto button: a toggle beside the
// preview's own controls, with which a click in the preview sets the
// temperature and angle that make the clicked point grey; a button under
// the sliders that sets those that remove the image's own cast; and a line
// under it that says what a setting could not remove. Both land on the
// config, as a slider change does.
#pragma once

#include <libgimp/gimpui.h>

void add_neutral_controls(GimpProcedureDialog* dialog, GimpProcedureConfig* config,
                          GimpDrawable* drawable, GimpPreview* preview);
