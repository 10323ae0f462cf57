// SPDX-License-Identifier: GPL-3.0-or-later
// quorvant-temperature-neutral and quorvant-temperature-auto as GIMP 3
// registers them: the setting that makes a point grey, or that removes the
// image's own cast, returned to the script; nothing is changed.
#pragma once

#include <libgimp/gimp.h>

GimpProcedure* create_neutral_procedure(GimpPlugIn* plug_in);
GimpProcedure* create_auto_procedure(GimpPlugIn* plug_in);
