// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/run.h"

#include <libgimp/gimpui.h>

#include "core/light_controls.h"
#include "core/neutral_controls.h"
#include "core/settings.h"
#include "gimp2/args.h"
#include "gimp2/buffer_region.h"
#include "gimp2/catalogues.h"
#include "gimp2/dialog.h"
#include "gimp2/light_procedure.h"
#include "gimp2/neutral.h"
#include "gimp2/refuse.h"
#include "gimp2/region.h"
#include "gimp2/remembered.h"
#include "shell/display.h"

namespace {

// The process-wide settings record: what the dialog edits and the render
// uses. Starts with the defaults.
TemperatureVals vals = DEFAULT_VALS;
// The picker's sample size, which only the dialog uses.
SampleSize sample_size = DEFAULT_SAMPLE_SIZE;

// The status, then a message for a refusal that has words for it, or the
// four values a finder returns. GimpParam holds a non-const string: the
// message is copied into an array of ours.
GimpParam return_values[1 + FINDER_RETURN_COUNT];
gchar return_message[512];

bool gtk_opens_display() { return gtk_init_check(nullptr, nullptr); }

Outcome run_on_drawable(const RunRequest& request) {
  if (request.run_mode == GIMP_RUN_INTERACTIVE &&
      !display_available(gimp_display_name(), gtk_opens_display))
    return outcome_of(no_display_refusal());
  // Decided before anything is read: the drawable's GimpDrawable, which
  // holds its bytes per pixel, is made while the process still gets 8-bit
  // tiles, and stays on them for an 8-bit image.
  const std::optional<HighPrecision> precision = high_precision_of(request.drawable_id);
  GimpDrawable* drawable = gimp_drawable_get(request.drawable_id);

  bool confirmed = true;
  switch (request.run_mode) {
    case GIMP_RUN_INTERACTIVE:
      load_remembered_settings(&vals);
      load_remembered_sample_size(&sample_size);
      confirmed =
          temperature_dialog(drawable, precision ? &*precision : nullptr, &vals, &sample_size);
      break;
    case GIMP_RUN_NONINTERACTIVE:
      vals = request.settings;
      break;
    case GIMP_RUN_WITH_LAST_VALS:
      load_remembered_settings(&vals);
      break;
  }

  if (confirmed) {
    if (precision)
      render_buffer(request.drawable_id, *precision, vals);
    else
      render_drawable(drawable, vals);
    gimp_displays_flush();
    // As GIMP 3 keeps its auxiliary arguments: with the confirmed values.
    if (request.run_mode == GIMP_RUN_INTERACTIVE) {
      store_remembered_settings(vals);
      store_remembered_sample_size(sample_size);
    }
  }
  gimp_drawable_detach(drawable);
  return {GIMP_PDB_SUCCESS, {}};
}

Outcome run_main(gint nparams, const GimpParam* params) {
  RunRequest request{};
  // Refusals of the arguments themselves stay bare; those of the drawable
  // say why.
  Outcome outcome{check_arguments(nparams, params, &request), {}};
  if (outcome.status == GIMP_PDB_SUCCESS)
    outcome = drawable_outcome(request.drawable_id, DrawableUse::Change);
  if (outcome.status == GIMP_PDB_SUCCESS) outcome = run_on_drawable(request);
  return outcome;
}

FinderResult run_finder(const gchar* name, gint nparams, const GimpParam* params) {
  if (g_strcmp0(name, NEUTRAL_PROC) == 0) return run_neutral(nparams, params);
  if (g_strcmp0(name, AUTO_PROC) == 0) return run_auto(nparams, params);
  return run_light(nparams, params);
}

}  // namespace

void run(const gchar* name, gint nparams, const GimpParam* params, gint* nreturn_vals,
         GimpParam** return_vals) {
  bind_catalogues();
  *nreturn_vals = 1;
  *return_vals = return_values;
  return_values[0].type = GIMP_PDB_STATUS;

  const bool finder = g_strcmp0(name, NEUTRAL_PROC) == 0 || g_strcmp0(name, AUTO_PROC) == 0 ||
                      g_strcmp0(name, LIGHT_PROC) == 0;
  Outcome outcome{GIMP_PDB_SUCCESS, {}};
  if (finder) {
    const FinderResult found = run_finder(name, nparams, params);
    outcome = found.outcome;
    if (outcome.status == GIMP_PDB_SUCCESS) {
      *nreturn_vals = 1 + FINDER_RETURN_COUNT;
      fill_finder_values(found.setting, &return_values[1]);
    }
  } else {
    outcome = run_main(nparams, params);
  }
  return_values[0].data.d_status = outcome.status;
  if (!outcome.message.empty()) {
    *nreturn_vals = 2;
    return_values[1].type = GIMP_PDB_STRING;
    g_strlcpy(return_message, outcome.message.c_str(), sizeof return_message);
    return_values[1].data.d_string = return_message;
  }
}
