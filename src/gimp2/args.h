// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of the arguments GIMP hands to run, as a pure function over the
// argument array, so that every refusal can be tested without GIMP.
#pragma once

#include <libgimp/gimp.h>

#include "core/settings.h"

// Position of each argument in the registered argument table.
enum ArgumentIndex {
  ARG_RUN_MODE = 0,
  ARG_IMAGE = 1,
  ARG_DRAWABLE = 2,
  ARG_TEMPERATURE = 3,
  ARG_ANGLE = 4,
  ARG_EXPOSURE = 5,
  ARGUMENT_COUNT = 6
};

struct RunRequest {
  GimpRunMode run_mode;
  gint32 drawable_id;
  TemperatureVals settings;  // the arguments of a non-interactive call; unset otherwise
};

// GIMP_PDB_SUCCESS and a filled request, or GIMP_PDB_CALLING_ERROR when the
// call cannot be run: fewer than three arguments (never reading past the
// array), an unknown run mode, or a non-interactive call without exactly six
// arguments or with a setting outside its range (NaN included).
GimpPDBStatusType check_arguments(gint nparams, const GimpParam* params, RunRequest* request);

// The two finders, quorvant-temperature-neutral (run mode, image, drawable,
// x, y, radius) and quorvant-temperature-auto (run mode, image, drawable).
// They have no dialog and remember nothing, so every run mode takes every
// argument.
enum FinderArgumentIndex {
  FINDER_ARG_X = 3,
  FINDER_ARG_Y = 4,
  FINDER_ARG_RADIUS = 5,
  NEUTRAL_ARGUMENT_COUNT = 6,
  AUTO_ARGUMENT_COUNT = 3
};

struct FinderRequest {
  gint32 drawable_id;
  gint32 x, y, radius;  // the neutral point; unset for auto
};

// GIMP_PDB_SUCCESS and a filled request, or GIMP_PDB_CALLING_ERROR for a
// count other than the procedure's, an unknown run mode or a radius
// outside RADIUS_MIN..RADIUS_MAX. A point outside the drawable is for the
// caller to refuse, with words: only GIMP knows the drawable's size.
GimpPDBStatusType check_neutral_arguments(gint nparams, const GimpParam* params,
                                          FinderRequest* request);
GimpPDBStatusType check_auto_arguments(gint nparams, const GimpParam* params,
                                       FinderRequest* request);

// quorvant-temperature-light (run mode, image, drawable, kelvin, intended
// kelvin). Like the finders it takes every argument in every run mode; the
// temperatures are for the caller to judge, with words.
enum LightArgumentIndex { LIGHT_ARG_KELVIN = 3, LIGHT_ARG_INTENDED = 4, LIGHT_ARGUMENT_COUNT = 5 };

struct LightRequest {
  gint32 drawable_id;
  double kelvin, intended;  // as given: 0 is daylight
};

// GIMP_PDB_SUCCESS and a filled request, or GIMP_PDB_CALLING_ERROR for a
// count other than five or an unknown run mode.
GimpPDBStatusType check_light_arguments(gint nparams, const GimpParam* params,
                                        LightRequest* request);
