// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/procedure.h"

#include "core/controls.h"
#include "core/neutral_controls.h"
#include "gimp3/run.h"

GimpProcedure* create_temperature_procedure(GimpPlugIn* plug_in) {
  GimpProcedure* procedure = gimp_image_procedure_new(
      plug_in, PLUG_IN_PROC, GIMP_PDB_PROC_TYPE_PLUGIN, run_temperature, nullptr, nullptr);
  gimp_procedure_set_image_types(procedure, IMAGE_TYPES);
  gimp_procedure_set_sensitivity_mask(procedure, GIMP_PROCEDURE_SENSITIVE_DRAWABLE);
  gimp_procedure_set_menu_label(procedure, _(MENU_LABEL));
  gimp_procedure_add_menu_path(procedure, MENU_PATH);
  // The blurb is the menu entry's tooltip in GIMP 3: its own text, which
  // tells this entry from the filter's and from GIMP's Color Temperature.
  gimp_procedure_set_documentation(procedure, _(GIMP3_PROCEDURE_BLURB), _(GIMP3_PROCEDURE_HELP),
                                   HELP_ID);
  gimp_procedure_set_attribution(procedure, PROCEDURE_AUTHOR, PROCEDURE_COPYRIGHT, PROCEDURE_DATE);

  // Every value is checked against these ranges before the plug-in runs
  // (Script-Fu and GLib refuse what lies outside, NaN and infinities too).
  const SettingControl& t = TEMPERATURE_CONTROL;
  gimp_procedure_add_double_argument(procedure, t.name, _(t.label), _(t.blurb), t.lower, t.upper,
                                     t.default_value, G_PARAM_READWRITE);
  const SettingControl& a = ANGLE_CONTROL;
  gimp_procedure_add_int_argument(procedure, a.name, _(a.label), _(a.blurb),
                                  static_cast<gint>(a.lower), static_cast<gint>(a.upper),
                                  static_cast<gint>(a.default_value), G_PARAM_READWRITE);
  const SettingControl& e = EXPOSURE_CONTROL;
  gimp_procedure_add_int_argument(procedure, e.name, _(e.label), _(e.blurb),
                                  static_cast<gint>(e.lower), static_cast<gint>(e.upper),
                                  static_cast<gint>(e.default_value), G_PARAM_READWRITE);
  // The picker's sample size: auxiliary, so that GIMP keeps it with the
  // confirmed values while the arguments scripts pass stay the three.
  // Off, the picker reads one pixel; on, it starts at 7 x 7 as before.
  gimp_procedure_add_boolean_aux_argument(procedure, SAMPLE_AVERAGE_NAME, _(SAMPLE_AVERAGE_LABEL),
                                          _(SAMPLE_AVERAGE_TOOLTIP), TRUE, G_PARAM_READWRITE);
  gimp_procedure_add_int_aux_argument(procedure, SAMPLE_RADIUS_NAME, _(SAMPLE_RADIUS_LABEL),
                                      _(SAMPLE_AVERAGE_TOOLTIP), SAMPLE_RADIUS_MIN, RADIUS_MAX,
                                      RADIUS_DEFAULT, G_PARAM_READWRITE);
  return procedure;
}
