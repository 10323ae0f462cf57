// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's neutral picker and Auto button, beside the preview's own
// controls: with the picker on, a click in the preview sets the temperature
// and angle that make the clicked point grey; Auto sets those that remove
// the image's own cast, where a light can cause it. The line under the
// sliders says what a setting could not remove, or why Auto set nothing.
// Both land on the config, as a slider change does.
#pragma once

#include <libgimp/gimpui.h>

#include "gimp3/setting_line.h"

void add_neutral_controls(GimpProcedureDialog* dialog, GimpDrawable* drawable, GimpPreview* preview,
                          SettingLine* line);
