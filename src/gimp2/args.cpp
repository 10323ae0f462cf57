// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/args.h"

GimpPDBStatusType check_arguments(gint nparams, const GimpParam* params, RunRequest* request) {
  if (params == nullptr || nparams <= ARG_DRAWABLE) return GIMP_PDB_CALLING_ERROR;

  const gint32 run_mode = params[ARG_RUN_MODE].data.d_int32;
  if (run_mode != GIMP_RUN_INTERACTIVE && run_mode != GIMP_RUN_NONINTERACTIVE &&
      run_mode != GIMP_RUN_WITH_LAST_VALS)
    return GIMP_PDB_CALLING_ERROR;

  request->run_mode = static_cast<GimpRunMode>(run_mode);
  request->drawable_id = params[ARG_DRAWABLE].data.d_drawable;
  request->settings = DEFAULT_VALS;
  if (request->run_mode != GIMP_RUN_NONINTERACTIVE) return GIMP_PDB_SUCCESS;

  if (nparams != ARGUMENT_COUNT) return GIMP_PDB_CALLING_ERROR;
  const TemperatureVals given = {params[ARG_TEMPERATURE].data.d_float,
                                 params[ARG_ANGLE].data.d_int32, params[ARG_EXPOSURE].data.d_int32};
  if (!settings_in_range(given)) return GIMP_PDB_CALLING_ERROR;
  request->settings = given;
  return GIMP_PDB_SUCCESS;
}
