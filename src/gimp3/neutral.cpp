// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/neutral.h"

#include "color/neutral.h"
#include "core/controls.h"
#include "core/light_controls.h"
#include "core/neutral_controls.h"
#include "core/settings.h"
#include "gimp3/cast_read.h"
#include "gimp3/refuse.h"
#include "shell/auto_verdict.h"
#include "shell/light_choice.h"

namespace {

// The success ending the three run functions share. Value 0 of the array is the status, so the
// results start at index 1, and their order and types have to match the return values that
// new_finder declares: temperature, angle, remaining-u, remaining-v. A change on one side needs
// the same change on the other.
GimpValueArray* found(GimpProcedure* procedure, const NeutralSetting& setting) {
  GimpValueArray* values = gimp_procedure_new_return_values(procedure, GIMP_PDB_SUCCESS, nullptr);
  GIMP_VALUES_SET_DOUBLE(values, 1, setting.temperature);
  GIMP_VALUES_SET_INT(values, 2, setting.angle);
  GIMP_VALUES_SET_DOUBLE(values, 3, setting.remaining.u);
  GIMP_VALUES_SET_DOUBLE(values, 4, setting.remaining.v);
  return values;
}

// Checks run from the drawable to the point to the pixels, and each relies on the one before: the
// bounds need a drawable, and the cast needs at least one sampled pixel. Each failure returns its
// own refusal, so a script can tell them apart.
GimpValueArray* run_neutral(GimpProcedure* procedure, GimpRunMode, GimpImage*,
                            GimpDrawable** drawables, GimpProcedureConfig* config, gpointer) {
  // Refused as the main procedure refuses the drawable, with its words;
  // locked pixels are no obstacle to reading them.
  if (GimpValueArray* refused = refuse_drawables(procedure, drawables, DrawableUse::Read))
    return refused;
  // Index 0 can be read here because refuse_drawables has counted the array and looked at its
  // first entry before returning null.
  GimpDrawable* drawable = drawables[0];
  gint x = 0, y = 0, radius = RADIUS_DEFAULT;
  // The names repeat those registered in create_neutral_procedure. g_object_get writes through
  // untyped pointers, so the variables have to stay gint to match the int arguments.
  g_object_get(config, "x", &x, "y", &y, "radius", &radius, nullptr);
  const gint width = gimp_drawable_get_width(drawable);
  const gint height = gimp_drawable_get_height(drawable);
  // The registered range of x and y is all of gint, so this is where the point is held to the
  // drawable. At a width of 100, columns 0 to 99 pass and 100 is refused.
  if (x < 0 || y < 0 || x >= width || y >= height)
    return refuse(procedure, point_outside_refusal());
  const CastSample sample = sample_drawable(drawable, x, y, radius);
  // With no pixel counted there is no cast to solve for, so this has to come before
  // setting_for_cast.
  if (sample.pixels == 0) return refuse(procedure, nothing_to_sample_refusal());
  // The dialog's picker passes its current angle here; a script has no dialog, so the default
  // stands in.
  return found(procedure, setting_for_cast(sample.cast, ANGLE_DEFAULT));
}

// The config parameter is unnamed because this procedure registers no arguments of its own; the
// estimate needs only the drawable.
GimpValueArray* run_auto(GimpProcedure* procedure, GimpRunMode, GimpImage*,
                         GimpDrawable** drawables, GimpProcedureConfig*, gpointer) {
  if (GimpValueArray* refused = refuse_drawables(procedure, drawables, DrawableUse::Read))
    return refused;
  GimpDrawable* drawable = drawables[0];
  const AutoOutcome outcome = auto_outcome(estimate_drawable(drawable), ANGLE_DEFAULT);
  // A cast no light explains is left alone, and the script is told why, as
  // for a square of clipped pixels.
  if (!outcome.accepted()) return refuse(procedure, auto_declined_refusal(outcome.line.c_str()));
  return found(procedure, outcome.setting);
}

// Reads no pixel, but takes the drawables as the finders take them, so that
// a script calls all three alike.
GimpValueArray* run_light(GimpProcedure* procedure, GimpRunMode, GimpImage*,
                          GimpDrawable** drawables, GimpProcedureConfig* config, gpointer) {
  if (GimpValueArray* refused = refuse_drawables(procedure, drawables, DrawableUse::Read))
    return refused;
  gdouble kelvin = DAYLIGHT, intended = DAYLIGHT;
  // Both names come from the same control objects that create_light_procedure registers, so a
  // renamed argument stays readable here.
  g_object_get(config, ORIGINAL_KELVIN.name, &kelvin, INTENDED_KELVIN.name, &intended, nullptr);
  // One unacceptable temperature is enough to refuse the call, before light_outcome sees either
  // value.
  if (!light_kelvin_valid(kelvin) || !light_kelvin_valid(intended))
    return refuse(procedure, kelvin_refusal());
  return found(procedure, light_outcome(kelvin, intended, ANGLE_DEFAULT).setting);
}

// The arguments and return values both procedures share.
GimpProcedure* new_finder(GimpPlugIn* plug_in, const char* name, GimpRunImageFunc run,
                          const char* blurb, const char* help) {
  // The two null pointers are the run function's user data and its destructor, which is why the
  // run functions leave their last parameter unnamed.
  GimpProcedure* procedure =
      gimp_image_procedure_new(plug_in, name, GIMP_PDB_PROC_TYPE_PLUGIN, run, nullptr, nullptr);
  gimp_procedure_set_image_types(procedure, IMAGE_TYPES);
  gimp_procedure_set_sensitivity_mask(procedure, GIMP_PROCEDURE_SENSITIVE_DRAWABLE);
  gimp_procedure_set_documentation(procedure, _(blurb), _(help), HELP_ID);
  gimp_procedure_set_attribution(procedure, PROCEDURE_AUTHOR, PROCEDURE_COPYRIGHT, PROCEDURE_DATE);
  const SettingControl& t = TEMPERATURE_CONTROL;
  // The order of these four declarations fixes the indexes that found writes to.
  gimp_procedure_add_double_return_value(procedure, t.name, _(t.label), _(t.blurb), t.lower,
                                         t.upper, t.default_value, G_PARAM_READWRITE);
  const SettingControl& a = ANGLE_CONTROL;
  // SettingControl serves double and int settings alike, so the bounds are cast for the int
  // declaration.
  gimp_procedure_add_int_return_value(procedure, a.name, _(a.label), _(a.blurb),
                                      static_cast<gint>(a.lower), static_cast<gint>(a.upper),
                                      static_cast<gint>(a.default_value), G_PARAM_READWRITE);
  // The range is symmetric because a leftover cast can lie on either side of grey.
  gimp_procedure_add_double_return_value(
      procedure, "remaining-u", _("Remaining B - Y"),
      _("The blue-minus-luma cast the setting leaves, in levels"), -REMAINING_LIMIT,
      REMAINING_LIMIT, 0, G_PARAM_READWRITE);
  gimp_procedure_add_double_return_value(procedure, "remaining-v", _("Remaining R - Y"),
                                         _("The red-minus-luma cast the setting leaves, in levels"),
                                         -REMAINING_LIMIT, REMAINING_LIMIT, 0, G_PARAM_READWRITE);
  return procedure;
}

}  // namespace

GimpProcedure* create_neutral_procedure(GimpPlugIn* plug_in) {
  GimpProcedure* procedure =
      new_finder(plug_in, NEUTRAL_PROC, run_neutral, NEUTRAL_BLURB, NEUTRAL_HELP);
  // The full gint range lets a point outside the drawable reach run_neutral, which answers with
  // its own refusal instead of a range error from GIMP.
  gimp_procedure_add_int_argument(procedure, "x", _("X"), _("The point's column, in the drawable"),
                                  G_MININT, G_MAXINT, 0, G_PARAM_READWRITE);
  gimp_procedure_add_int_argument(procedure, "y", _("Y"), _("The point's row, in the drawable"),
                                  G_MININT, G_MAXINT, 0, G_PARAM_READWRITE);
  gimp_procedure_add_int_argument(procedure, "radius", _("Radius"),
                                  _("Half the side of the square averaged, less one: 3 is 7 x 7"),
                                  RADIUS_MIN, RADIUS_MAX, RADIUS_DEFAULT, G_PARAM_READWRITE);
  return procedure;
}

// Adds nothing to the shared declaration, as run_auto reads no arguments.
GimpProcedure* create_auto_procedure(GimpPlugIn* plug_in) {
  return new_finder(plug_in, AUTO_PROC, run_auto, AUTO_BLURB, AUTO_HELP);
}

GimpProcedure* create_light_procedure(GimpPlugIn* plug_in) {
  GimpProcedure* procedure = new_finder(plug_in, LIGHT_PROC, run_light, LIGHT_BLURB, LIGHT_HELP);
  // Registration order is argument order: the original light first, then the intended one.
  for (const KelvinControl* k : {&ORIGINAL_KELVIN, &INTENDED_KELVIN})
    gimp_procedure_add_double_argument(procedure, k->name, _(k->plain_label), _(k->blurb),
                                       KELVIN_ARGUMENT_MIN, KELVIN_ARGUMENT_MAX, k->default_value,
                                       G_PARAM_READWRITE);
  return procedure;
}
