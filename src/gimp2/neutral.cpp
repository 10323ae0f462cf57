// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/neutral.h"

#include <cstring>
#include <vector>

#include "core/controls.h"
#include "core/neutral_controls.h"
#include "core/settings.h"
#include "gimp2/args.h"
#include "gimp2/auto_read.h"
#include "gimp2/cast_read.h"

namespace {

// GimpParamDef wants writable strings; these live as long as the process
// and are only read by GIMP, which translates the blurbs with our domain.
char run_mode_name[] = "run-mode", image_name[] = "image", drawable_name[] = "drawable";
char x_name[] = "x", y_name[] = "y", radius_name[] = "radius";
// Sized with the terminating null and empty until install_finder copies the texts in, which it
// must do before GIMP is given the pointers.
char run_mode_blurb[sizeof RUN_MODE_BLURB], image_blurb[sizeof IMAGE_BLURB];
// N_ marks a text for the catalogues and leaves the string itself in English.
char drawable_blurb[] = N_("Drawable to read");
char x_blurb[] = N_("The point's column, in the drawable");
char y_blurb[] = N_("The point's row, in the drawable");
char radius_blurb[] = N_("Half the side of the square averaged, less one: 3 is 7 x 7 [0 .. 50]");
char temperature_name[] = "temperature", angle_name[] = "angle";
char remaining_u_name[] = "remaining-u", remaining_v_name[] = "remaining-v";
char temperature_blurb[] = N_("The temperature that removes the cast, in hundredths [-1 .. 1]");
char angle_blurb[] = N_("The angle that removes the cast [1 .. 89]");
char remaining_u_blurb[] = N_("The blue-minus-luma cast the setting leaves, in levels");
char remaining_v_blurb[] = N_("The red-minus-luma cast the setting leaves, in levels");

// The point the neutral finder averages around; Auto takes none.
GimpParamDef point_arguments[] = {
    {GIMP_PDB_INT32, x_name, x_blurb},
    {GIMP_PDB_INT32, y_name, y_blurb},
    {GIMP_PDB_INT32, radius_name, radius_blurb},
};
// The order and types here must match fill_finder_values, which writes the same four results by
// index.
GimpParamDef finder_results[FINDER_RETURN_COUNT] = {
    {GIMP_PDB_FLOAT, temperature_name, temperature_blurb},
    {GIMP_PDB_INT32, angle_name, angle_blurb},
    {GIMP_PDB_FLOAT, remaining_u_name, remaining_u_blurb},
    {GIMP_PDB_FLOAT, remaining_v_name, remaining_v_blurb},
};

}  // namespace

// A procedure's own arguments follow the three shared ones, so the first of them has index 3 in
// the parameters a script passes.
void install_finder(const char* name, const char* blurb, const char* help,
                    const GimpParamDef* own_arguments, int own_count) {
  std::memcpy(run_mode_blurb, RUN_MODE_BLURB, sizeof RUN_MODE_BLURB);
  std::memcpy(image_blurb, IMAGE_BLURB, sizeof IMAGE_BLURB);
  // GIMP copies the table when the procedure is installed.
  std::vector<GimpParamDef> arguments = {
      {GIMP_PDB_INT32, run_mode_name, run_mode_blurb},
      {GIMP_PDB_IMAGE, image_name, image_blurb},
      {GIMP_PDB_DRAWABLE, drawable_name, drawable_blurb},
  };
  // With a null pointer and a count of 0, as Auto passes, the range is empty and nothing is added.
  arguments.insert(arguments.end(), own_arguments, own_arguments + own_count);
  // The null after the date is the menu label: the procedure can be called by name but gets no
  // menu entry.
  gimp_install_procedure(name, blurb, help, PROCEDURE_AUTHOR, PROCEDURE_COPYRIGHT, PROCEDURE_DATE,
                         nullptr, IMAGE_TYPES, GIMP_PLUGIN, static_cast<gint>(arguments.size()),
                         FINDER_RETURN_COUNT, arguments.data(), finder_results);
}

void register_finders() {
  // Auto's arguments are the shared ones alone, so the difference is the neutral finder's own
  // count. It must equal the number of entries in point_arguments, or install_finder reads past
  // the table or drops an argument.
  install_finder(NEUTRAL_PROC, NEUTRAL_BLURB, NEUTRAL_HELP, point_arguments,
                 NEUTRAL_ARGUMENT_COUNT - AUTO_ARGUMENT_COUNT);
  install_finder(AUTO_PROC, AUTO_BLURB, AUTO_HELP, nullptr, 0);
}

// Each check can end the run with its own outcome, and `setting` keeps its initial value unless a
// sample succeeds.
FinderResult run_neutral(gint nparams, const GimpParam* params) {
  FinderRequest request{};
  FinderResult result{{check_neutral_arguments(nparams, params, &request), {}}, {}};
  if (result.outcome.status != GIMP_PDB_SUCCESS) return result;
  // Refused as the main procedure refuses the drawable, with its words;
  // locked pixels are no obstacle to reading them.
  result.outcome = drawable_outcome(request.drawable_id, DrawableUse::Read);
  if (result.outcome.status != GIMP_PDB_SUCCESS) return result;
  // From here to the detach there is no early return, so the refusals below release the drawable
  // too.
  GimpDrawable* drawable = gimp_drawable_get(request.drawable_id);
  // The bounds need the drawable's size, so they are checked after it is fetched. In a drawable
  // 100 wide, column 99 passes and 100 is refused. sample_drawable_cast relies on this: a point
  // far outside would give its square a negative width.
  if (request.x < 0 || request.y < 0 || request.x >= static_cast<gint>(drawable->width) ||
      request.y >= static_cast<gint>(drawable->height)) {
    result.outcome = outcome_of(point_outside_refusal());
  } else {
    // The optional must outlive the call below, which gets a pointer into it, or null for an 8-bit
    // image.
    const std::optional<HighPrecision> precision = high_precision_of(request.drawable_id);
    const CastSample sample = sample_drawable_cast(drawable, precision ? &*precision : nullptr,
                                                   request.x, request.y, request.radius);
    // No pixel counted means there is no mean to work from, so the script gets a refusal rather
    // than a setting.
    if (sample.pixels == 0)
      result.outcome = outcome_of(nothing_to_sample_refusal());
    else
      result.setting = setting_for_cast(sample.cast, ANGLE_DEFAULT);
  }
  gimp_drawable_detach(drawable);
  return result;
}

// Takes no point, so it needs no bounds check. A selection that misses the drawable is no failure
// here: it comes back accepted, and the script gets the setting of no cast.
FinderResult run_auto(gint nparams, const GimpParam* params) {
  FinderRequest request{};
  FinderResult result{{check_auto_arguments(nparams, params, &request), {}}, {}};
  if (result.outcome.status != GIMP_PDB_SUCCESS) return result;
  result.outcome = drawable_outcome(request.drawable_id, DrawableUse::Read);
  if (result.outcome.status != GIMP_PDB_SUCCESS) return result;
  GimpDrawable* drawable = gimp_drawable_get(request.drawable_id);
  const std::optional<HighPrecision> precision = high_precision_of(request.drawable_id);
  // Filled because auto_over_selection reports the bounds it used; they are not part of the
  // script's result.
  PixelRect rect{};
  const AutoOutcome decided =
      auto_over_selection(drawable, precision ? &*precision : nullptr, ANGLE_DEFAULT, &rect);
  // Released before the verdict is looked at, so one detach serves both branches.
  gimp_drawable_detach(drawable);
  // A cast no light gives is left alone, and the script is told why, as
  // for a square of clipped pixels.
  if (decided.accepted())
    result.setting = decided.setting;
  else
    result.outcome = outcome_of(auto_declined_refusal(auto_declined_text(decided.verdict)));
  return result;
}

// Writes four entries starting at values[0], so the caller must have room for them. Scripts
// receive them by position, and each type tag has to agree with the union member set beside it.
void fill_finder_values(const NeutralSetting& setting, GimpParam* values) {
  values[0].type = GIMP_PDB_FLOAT;
  values[0].data.d_float = setting.temperature;
  values[1].type = GIMP_PDB_INT32;
  values[1].data.d_int32 = setting.angle;
  // What the setting leaves of the cast goes out as u, then v, in the order finder_results
  // declares.
  values[2].type = GIMP_PDB_FLOAT;
  values[2].data.d_float = setting.remaining.u;
  values[3].type = GIMP_PDB_FLOAT;
  values[3].data.d_float = setting.remaining.v;
}
