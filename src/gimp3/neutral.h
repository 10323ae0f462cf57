// SPDX-License-Identifier: GPL-3.0-or-later
// quorvant-temperature-neutral, quorvant-temperature-auto and
// quorvant-temperature-light as GIMP 3 registers them: the setting that
// makes a point grey, that removes the image's own cast, or that undoes the
// color of a light given in kelvin, returned to the script; nothing is
// changed.
#pragma once

#include <libgimp/gimp.h>

GimpProcedure* create_neutral_procedure(GimpPlugIn* plug_in);
GimpProcedure* create_auto_procedure(GimpPlugIn* plug_in);
GimpProcedure* create_light_procedure(GimpPlugIn* plug_in);
