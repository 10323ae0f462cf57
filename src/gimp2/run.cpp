#include "gimp2/run.h"

#include "gimp2/region.h"
#include "core/settings.h"
#include "gimp2/args.h"
#include "gimp2/remembered.h"
#include "gimp2/dialog.h"

namespace {

// The status, and for a refusal that has words for it, a message.
GimpParam return_values[2];
char no_display_message[] =
    "Color temperature needs a display for its dialog; run it non-interactively instead";

struct Outcome {
  GimpPDBStatusType status;
  gchar* message;  // static text or nullptr
};

// Identifiers GIMP could not resolve to a drawable are the caller's mistake;
// drawables of a kind the transform cannot work on are refused before
// anything touches them. A layer group is refused because GIMP will not
// merge shadow tiles into it, and success would be reported for nothing.
GimpPDBStatusType check_drawable(gint32 drawable_id) {
  if (!gimp_item_is_valid(drawable_id) || !gimp_item_is_drawable(drawable_id))
    return GIMP_PDB_CALLING_ERROR;
  if (gimp_item_is_group(drawable_id) || !gimp_drawable_is_rgb(drawable_id))
    return GIMP_PDB_EXECUTION_ERROR;
  return GIMP_PDB_SUCCESS;
}

Outcome run_on_drawable(const RunRequest& request) {
  if (request.run_mode == GIMP_RUN_INTERACTIVE && !display_available())
    return {GIMP_PDB_EXECUTION_ERROR, no_display_message};
  GimpDrawable* drawable = gimp_drawable_get(request.drawable_id);
  if (drawable->bpp != 3 && drawable->bpp != 4) {
    gimp_drawable_detach(drawable);
    return {GIMP_PDB_EXECUTION_ERROR, nullptr};
  }

  bool confirmed = true;
  switch (request.run_mode) {
    case GIMP_RUN_INTERACTIVE:
      load_remembered_settings(&vals);
      confirmed = temperature_dialog(drawable);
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
  Outcome outcome{check_arguments(nparams, params, &request), nullptr};
  if (outcome.status == GIMP_PDB_SUCCESS) outcome.status = check_drawable(request.drawable_id);
  if (outcome.status == GIMP_PDB_SUCCESS) outcome = run_on_drawable(request);
  return_values[0].data.d_status = outcome.status;
  if (outcome.message) {
    *nreturn_vals = 2;
    return_values[1].type = GIMP_PDB_STRING;
    return_values[1].data.d_string = outcome.message;
  }
}
