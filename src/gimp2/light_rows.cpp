// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/light_rows.h"

#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include "core/light_controls.h"
#include "shell/light_choice.h"
#include "shell/neutral_log.h"

namespace {

// Pairs a combo box with a kelvin field in each of two rows and turns the two temperatures into a
// setting for the dialog. A change to either widget is first carried to its partner with
// `matching` set, then apply_lights reads both fields and shows the outcome through the setting
// line. The handlers share one heap-allocated LightRows, which lives until the dialog's destroy
// signal.
struct LightRow {
  GtkComboBox* choice;
  GtkAdjustment* field;  // the row's whole state, in kelvin as shown
};

struct LightRows {
  // Borrowed, like `line`: both must stay valid for as long as the rows can send signals.
  const TemperatureVals* settings;
  SettingLine* line;
  LightRow light, intended;
  // The choice and the field are being matched to each other, not changed
  // by the user: neither applies.
  bool matching = false;
};

// Both fields are read whichever row changed, because the setting depends on the pair. The angle
// is taken from the settings at that moment, so an earlier move of its slider counts.
void apply_lights(LightRows* rows) {
  const double kelvin = light_kelvin_of_field(gtk_adjustment_get_value(rows->light.field));
  const double intended = light_kelvin_of_field(gtk_adjustment_get_value(rows->intended.field));
  const LightOutcome outcome = light_outcome(kelvin, intended, rows->settings->angle);
  show_setting(rows->line, outcome.setting, outcome.line);
  g_debug("%s", light_log_line(kelvin, intended, outcome.setting, outcome.line).c_str());
}

// With two rows, whatever is not the light row's widget belongs to the intended row.
LightRow& row_of_choice(LightRows* rows, GtkComboBox* choice) {
  return choice == rows->light.choice ? rows->light : rows->intended;
}

LightRow& row_of_field(LightRows* rows, GtkAdjustment* field) {
  return field == rows->light.field ? rows->light : rows->intended;
}

void choice_changed(GtkComboBox* choice, LightRows* rows) {
  if (rows->matching) return;
  const int entry = gtk_combo_box_get_active(choice);
  // GTK gives -1 when no entry is active, which is no index for a light.
  if (entry < 0) return;
  // "Custom" keeps the field's value, which is then applied as any other.
  GtkAdjustment* field = row_of_choice(rows, choice).field;
  // gtk_adjustment_set_value emits value-changed before it returns. Without the flag,
  // field_changed would apply the lights during the call and this handler would apply them again
  // below.
  rows->matching = true;
  gtk_adjustment_set_value(field, light_field_for_choice(entry, gtk_adjustment_get_value(field)));
  rows->matching = false;
  apply_lights(rows);
}

void field_changed(GtkAdjustment* field, LightRows* rows) {
  if (rows->matching) return;
  rows->matching = true;
  // The same guard the other way round: the combo box's "changed" signal arrives inside this call
  // and must not write the field back.
  gtk_combo_box_set_active(row_of_field(rows, field).choice,
                           light_choice_for_field(gtk_adjustment_get_value(field)));
  rows->matching = false;
  apply_lights(rows);
}

// Label, choice and field in the columns of gimp_scale_entry_new's label,
// slider and spin button, so the rows line up with the sliders'.
LightRow add_row(GtkTable* table, int row, const KelvinControl& control, LightRows* rows) {
  GtkWidget* label = gtk_label_new_with_mnemonic(_(control.label));
  gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
  gtk_table_attach(table, label, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);

  GtkWidget* choice = gtk_combo_box_text_new();
  for (int entry = 0; entry < light_choice_count(); ++entry)
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(choice), light_choice_label(entry));
  gtk_combo_box_set_active(GTK_COMBO_BOX(choice), light_choice_daylight());
  gimp_help_set_help_data(choice, _(control.tooltip), nullptr);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), choice);
  gtk_table_attach(table, choice, 1, 2, row, row + 1,
                   static_cast<GtkAttachOptions>(GTK_FILL | GTK_EXPAND), GTK_FILL, 0, 0);

  // The last argument, a page size of 0, lets the field reach LIGHT_KELVIN_MAX: GTK holds a value
  // to the upper bound less the page size.
  GtkObject* field = gtk_adjustment_new(DAYLIGHT_FIELD_KELVIN, LIGHT_KELVIN_MIN, LIGHT_KELVIN_MAX,
                                        KELVIN_FIELD_STEP, KELVIN_FIELD_PAGE, 0);
  GtkWidget* spin = gtk_spin_button_new(GTK_ADJUSTMENT(field), 1.0, 0);
  gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), TRUE);
  gtk_entry_set_width_chars(GTK_ENTRY(spin), 5);
  gimp_help_set_help_data(spin, _(control.tooltip), nullptr);
  gtk_table_attach(table, spin, 2, 3, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);

  for (GtkWidget* widget : {label, choice, spin}) gtk_widget_show(widget);
  // Connected once the row shows daylight: opening applies nothing.
  g_signal_connect(choice, "changed", G_CALLBACK(choice_changed), rows);
  g_signal_connect(field, "value-changed", G_CALLBACK(field_changed), rows);
  // Neither pointer is owned here. The table holds the combo box and the spin button holds the
  // adjustment, so both go with the dialog.
  return {GTK_COMBO_BOX(choice), GTK_ADJUSTMENT(field)};
}

void free_rows(LightRows* rows) { delete rows; }

}  // namespace

void add_light_rows(GtkWidget* dialog, GtkTable* table, int first_row,
                    const TemperatureVals* settings, SettingLine* line) {
  auto* rows = new LightRows{settings, line, {}, {}};
  // Swapped, so that free_rows gets `rows` as its first argument; a plain connection would hand it
  // the dialog to delete.
  g_signal_connect_swapped(dialog, "destroy", G_CALLBACK(free_rows), rows);
  // The row's signals are connected before its pointers are stored here, so nothing may change its
  // widgets until add_row's result is assigned.
  rows->light = add_row(table, first_row, ORIGINAL_KELVIN, rows);
  rows->intended = add_row(table, first_row + 1, INTENDED_KELVIN, rows);
}
