#include "plugin/run.h"

#include "color/region.h"
#include "core/settings.h"
#include "plugin/args.h"
#include "plugin/remembered.h"
#include "plugin/tile_cache.h"
#include "ui/dialog.h"

namespace {

GimpParam return_values[1];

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

GimpPDBStatusType run_on_drawable(const RunRequest& request) {
  GimpDrawable* drawable = gimp_drawable_get(request.drawable_id);
  if (drawable->bpp != 3 && drawable->bpp != 4) {
    gimp_drawable_detach(drawable);
    return GIMP_PDB_EXECUTION_ERROR;
  }
  gimp_tile_cache_ntiles(
      tile_cache_tiles(drawable->width, drawable->height, gimp_tile_width(), gimp_tile_height()));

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
  return GIMP_PDB_SUCCESS;
}

}  // namespace

void run(const gchar* /*name: one procedure only*/, gint nparams, const GimpParam* params,
         gint* nreturn_vals, GimpParam** return_vals) {
  *nreturn_vals = 1;
  *return_vals = return_values;
  return_values[0].type = GIMP_PDB_STATUS;
  return_values[0].data.d_status = GIMP_PDB_SUCCESS;

  RunRequest request{};
  GimpPDBStatusType status = check_arguments(nparams, params, &request);
  if (status == GIMP_PDB_SUCCESS) status = check_drawable(request.drawable_id);
  if (status == GIMP_PDB_SUCCESS) status = run_on_drawable(request);
  return_values[0].data.d_status = status;
}
