// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/args.h"

#include "core/neutral_controls.h"

namespace {

// Takes the raw integer so that a value outside the three modes is turned away before
// check_arguments casts it to GimpRunMode.
bool known_run_mode(gint32 run_mode) {
  return run_mode == GIMP_RUN_INTERACTIVE || run_mode == GIMP_RUN_NONINTERACTIVE ||
         run_mode == GIMP_RUN_WITH_LAST_VALS;
}

}  // namespace

GimpPDBStatusType check_arguments(gint nparams, const GimpParam* params, RunRequest* request) {
  // ARG_DRAWABLE is 2, so a count of 2 is refused and 3 passes: enough for the run mode and
  // drawable reads below.
  if (params == nullptr || nparams <= ARG_DRAWABLE) return GIMP_PDB_CALLING_ERROR;

  const gint32 run_mode = params[ARG_RUN_MODE].data.d_int32;
  if (!known_run_mode(run_mode)) return GIMP_PDB_CALLING_ERROR;

  request->run_mode = static_cast<GimpRunMode>(run_mode);
  request->drawable_id = params[ARG_DRAWABLE].data.d_drawable;
  // Filled before the later checks, so a non-interactive call refused below still leaves the mode,
  // the drawable and these defaults in the request.
  request->settings = DEFAULT_VALS;
  // The other two modes end here with the defaults; setting arguments they may carry are neither
  // read nor checked.
  if (request->run_mode != GIMP_RUN_NONINTERACTIVE) return GIMP_PDB_SUCCESS;

  // The exact count also makes indexes 3 to 5 readable.
  if (nparams != ARGUMENT_COUNT) return GIMP_PDB_CALLING_ERROR;
  const TemperatureVals given = {params[ARG_TEMPERATURE].data.d_float,
                                 params[ARG_ANGLE].data.d_int32, params[ARG_EXPOSURE].data.d_int32};
  // Out-of-range values are refused, not clamped: angle 89 passes, 90 fails the call.
  if (!settings_in_range(given)) return GIMP_PDB_CALLING_ERROR;
  request->settings = given;
  return GIMP_PDB_SUCCESS;
}

GimpPDBStatusType check_auto_arguments(gint nparams, const GimpParam* params,
                                       FinderRequest* request) {
  if (params == nullptr || nparams != AUTO_ARGUMENT_COUNT) return GIMP_PDB_CALLING_ERROR;
  // The mode is only validated; FinderRequest does not carry it.
  if (!known_run_mode(params[ARG_RUN_MODE].data.d_int32)) return GIMP_PDB_CALLING_ERROR;
  *request = {params[ARG_DRAWABLE].data.d_drawable, 0, 0, 0};
  return GIMP_PDB_SUCCESS;
}

GimpPDBStatusType check_neutral_arguments(gint nparams, const GimpParam* params,
                                          FinderRequest* request) {
  if (params == nullptr || nparams != NEUTRAL_ARGUMENT_COUNT) return GIMP_PDB_CALLING_ERROR;
  if (!known_run_mode(params[ARG_RUN_MODE].data.d_int32)) return GIMP_PDB_CALLING_ERROR;
  const gint32 radius = params[FINDER_ARG_RADIUS].data.d_int32;
  // Both ends are allowed: 0 and 50 pass, -1 and 51 do not. The request is written only after this
  // last check, so a refusal leaves it untouched.
  if (radius < RADIUS_MIN || radius > RADIUS_MAX) return GIMP_PDB_CALLING_ERROR;
  *request = {params[ARG_DRAWABLE].data.d_drawable, params[FINDER_ARG_X].data.d_int32,
              params[FINDER_ARG_Y].data.d_int32, radius};
  return GIMP_PDB_SUCCESS;
}

GimpPDBStatusType check_light_arguments(gint nparams, const GimpParam* params,
                                        LightRequest* request) {
  // Success vouches for the count and run mode alone; both temperatures are copied without a range
  // test.
  if (params == nullptr || nparams != LIGHT_ARGUMENT_COUNT) return GIMP_PDB_CALLING_ERROR;
  if (!known_run_mode(params[ARG_RUN_MODE].data.d_int32)) return GIMP_PDB_CALLING_ERROR;
  *request = {params[ARG_DRAWABLE].data.d_drawable, params[LIGHT_ARG_KELVIN].data.d_float,
              params[LIGHT_ARG_INTENDED].data.d_float};
  return GIMP_PDB_SUCCESS;
}
