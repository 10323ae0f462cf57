// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/run.h"

#include <libgimp/gimpui.h>

#include "core/settings.h"
#include "gimp2/args.h"
#include "gimp2/dialog.h"
#include "gimp2/region.h"
#include "gimp2/remembered.h"
#include "shell/display.h"
#include "shell/refusals.h"

namespace {

// The process-wide settings record: what the dialog edits and the render
// uses. Starts with the defaults.
TemperatureVals vals = DEFAULT_VALS;

// The status, and for a refusal that has words for it, a message. GimpParam
// holds a non-const string: the message is copied into an array of ours.
GimpParam return_values[2];
gchar return_message[512];

struct Outcome {
  GimpPDBStatusType status;
  const char* message;  // static text or nullptr
};

Outcome outcome_of(const Refusal& refusal) {
  switch (refusal.status) {
    case RefusalStatus::CallingError:
      return {GIMP_PDB_CALLING_ERROR, refusal.message};
    case RefusalStatus::ExecutionError:
      return {GIMP_PDB_EXECUTION_ERROR, refusal.message};
    case RefusalStatus::None:
      break;
  }
  return {GIMP_PDB_SUCCESS, nullptr};
}

DrawableFacts facts_of(gint32 drawable_id) {
  DrawableFacts facts{};
  facts.exists = gimp_item_is_valid(drawable_id) && gimp_item_is_drawable(drawable_id);
  if (!facts.exists) return facts;
  facts.is_layer_mask = gimp_item_is_layer_mask(drawable_id);
  facts.is_channel = gimp_item_is_channel(drawable_id);
  facts.is_group = gimp_item_is_group(drawable_id);
  facts.is_gray = gimp_drawable_is_gray(drawable_id);
  facts.is_indexed = gimp_drawable_is_indexed(drawable_id);
  facts.is_rgb = gimp_drawable_is_rgb(drawable_id);
  facts.bytes_per_pixel = gimp_drawable_bpp(drawable_id);
  return facts;
}

bool gtk_opens_display() { return gtk_init_check(nullptr, nullptr); }

Outcome run_on_drawable(const RunRequest& request) {
  if (request.run_mode == GIMP_RUN_INTERACTIVE &&
      !display_available(gimp_display_name(), gtk_opens_display))
    return outcome_of(no_display_refusal());
  GimpDrawable* drawable = gimp_drawable_get(request.drawable_id);

  bool confirmed = true;
  switch (request.run_mode) {
    case GIMP_RUN_INTERACTIVE:
      load_remembered_settings(&vals);
      confirmed = temperature_dialog(drawable, &vals);
      break;
    case GIMP_RUN_NONINTERACTIVE:
      vals = request.settings;
      break;
    case GIMP_RUN_WITH_LAST_VALS:
      load_remembered_settings(&vals);
      break;
  }

  if (confirmed) {
    render_drawable(drawable, vals);
    gimp_displays_flush();
    if (request.run_mode == GIMP_RUN_INTERACTIVE) store_remembered_settings(vals);
  }
  gimp_drawable_detach(drawable);
  return {GIMP_PDB_SUCCESS, nullptr};
}

}  // namespace

void run(const gchar* /*name: one procedure only*/, gint nparams, const GimpParam* params,
         gint* nreturn_vals, GimpParam** return_vals) {
  *nreturn_vals = 1;
  *return_vals = return_values;
  return_values[0].type = GIMP_PDB_STATUS;
  return_values[0].data.d_status = GIMP_PDB_SUCCESS;

  RunRequest request{};
  // Refusals of the arguments themselves stay bare; those of the drawable
  // say why.
  Outcome outcome{check_arguments(nparams, params, &request), nullptr};
  if (outcome.status == GIMP_PDB_SUCCESS)
    outcome = outcome_of(drawable_refusal(facts_of(request.drawable_id)));
  if (outcome.status == GIMP_PDB_SUCCESS) outcome = run_on_drawable(request);
  return_values[0].data.d_status = outcome.status;
  if (outcome.message) {
    *nreturn_vals = 2;
    return_values[1].type = GIMP_PDB_STRING;
    g_strlcpy(return_message, outcome.message, sizeof return_message);
    return_values[1].data.d_string = return_message;
  }
}
