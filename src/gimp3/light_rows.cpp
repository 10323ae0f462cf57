// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/light_rows.h"

#include "core/light_controls.h"
#include "gimp3/reset_watch.h"
#include "shell/light_choice.h"
#include "shell/neutral_log.h"

namespace {

struct LightRow {
  GtkWidget* choice;
  GtkWidget* field;  // the row's state: the choice shows the entry that names it
};

// Shared by the signal handlers of both rows and by the reset callback, which all hold a plain
// pointer to it.
struct LightRows {
  SettingLine* line;
  LightRow light, intended;
  // A row's choice and field follow each other, or Reset puts them back:
  // nothing is applied then.
  bool syncing = false;
};

void free_rows(gpointer data) { delete static_cast<LightRows*>(data); }

double field_kelvin(const LightRow& row) {
  return gtk_spin_button_get_value(GTK_SPIN_BUTTON(row.field));
}

// The setting for the two rows as they stand, set as a slider change sets
// it, with its line, and logged as the picker and Auto log theirs.
void apply_rows(LightRows* rows) {
  // Both fields are read afresh on each call, so a change in one row also takes in the other row's
  // present value.
  const double kelvin = light_kelvin_of_field(field_kelvin(rows->light));
  const double intended = light_kelvin_of_field(field_kelvin(rows->intended));
  const LightOutcome outcome = light_outcome(kelvin, intended, current_angle(rows->line));
  apply_found_setting(rows->line, outcome.setting, outcome.line);
  g_debug("%s", light_log_line(kelvin, intended, outcome.setting, outcome.line).c_str());
}

// Any widget that is not in the light row counts as the intended one, so this is only for the four
// widgets of the two rows.
LightRow& row_of(LightRows* rows, GtkWidget* widget) {
  return widget == rows->light.choice || widget == rows->light.field ? rows->light : rows->intended;
}

// Setting the field emits value-changed, which runs field_changed before the call returns; syncing
// makes that nested call return at once. The flag is cleared before apply_rows, so one choice by
// the user applies one setting.
void choice_changed(GtkComboBox* choice, LightRows* rows) {
  if (rows->syncing) return;
  const LightRow& row = row_of(rows, GTK_WIDGET(choice));
  rows->syncing = true;
  gtk_spin_button_set_value(
      GTK_SPIN_BUTTON(row.field),
      light_field_for_choice(gtk_combo_box_get_active(choice), field_kelvin(row)));
  rows->syncing = false;
  apply_rows(rows);
}

// The mirror of choice_changed: a typed temperature selects the matching entry, and the nested
// "changed" signal is ignored while syncing is set.
void field_changed(GtkSpinButton* field, LightRows* rows) {
  if (rows->syncing) return;
  const LightRow& row = row_of(rows, GTK_WIDGET(field));
  rows->syncing = true;
  gtk_combo_box_set_active(GTK_COMBO_BOX(row.choice),
                           light_choice_for_field(gtk_spin_button_get_value(field)));
  rows->syncing = false;
  apply_rows(rows);
}

// syncing stays set across both rows, so none of the four widget changes reaches apply_rows and
// the sliders are not moved from here.
void show_daylight(LightRows* rows) {
  rows->syncing = true;
  for (const LightRow* row : {&rows->light, &rows->intended}) {
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(row->field), DAYLIGHT_FIELD_KELVIN);
    gtk_combo_box_set_active(GTK_COMBO_BOX(row->choice), light_choice_daylight());
  }
  rows->syncing = false;
}

LightRow add_row(GtkGrid* grid, int top, const KelvinControl& control, LightRows* rows) {
  GtkWidget* label = gtk_label_new_with_mnemonic(_(control.label));
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  GtkWidget* choice = gtk_combo_box_text_new();
  // Entries are appended in index order, so the combo box's active index is the entry number that
  // the light_choice functions work with.
  for (int entry = 0; entry < light_choice_count(); ++entry)
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(choice), light_choice_label(entry));
  gtk_widget_set_hexpand(choice, TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), choice);
  GtkWidget* field =
      gtk_spin_button_new_with_range(LIGHT_KELVIN_MIN, LIGHT_KELVIN_MAX, KELVIN_FIELD_STEP);
  gtk_spin_button_set_increments(GTK_SPIN_BUTTON(field), KELVIN_FIELD_STEP, KELVIN_FIELD_PAGE);
  gtk_spin_button_set_digits(GTK_SPIN_BUTTON(field), 0);
  for (GtkWidget* widget : {choice, field})
    gimp_help_set_help_data(widget, _(control.tooltip), nullptr);
  gtk_grid_attach(grid, label, 0, top, 1, 1);
  gtk_grid_attach(grid, choice, 1, top, 1, 1);
  gtk_grid_attach(grid, field, 2, top, 1, 1);
  // Connected last, after the entries and ranges are set: the handlers look widgets up in rows,
  // which gets this row only once add_row has returned.
  g_signal_connect(choice, "changed", G_CALLBACK(choice_changed), rows);
  g_signal_connect(field, "value-changed", G_CALLBACK(field_changed), rows);
  return {choice, field};
}

void reset_done(gpointer rows) {
  show_daylight(static_cast<LightRows*>(rows));
  g_debug("reset: the Light rows back to daylight");
}

}  // namespace

GtkWidget* make_light_rows(GimpProcedureDialog* dialog, SettingLine* line) {
  auto* rows = new LightRows{line, {}, {}};
  // The dialog owns the record and frees it when it is itself finalized. Call this once per
  // dialog: storing a second record under the same key would free the first while its widgets'
  // handlers still point to it.
  g_object_set_data_full(G_OBJECT(dialog), "quorvant-light-rows", rows, free_rows);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 6);
  rows->light = add_row(GTK_GRID(grid), 0, ORIGINAL_KELVIN, rows);
  rows->intended = add_row(GTK_GRID(grid), 1, INTENDED_KELVIN, rows);
  // Opening applies nothing.
  show_daylight(rows);
  if (!watch_reset(dialog, reset_done, rows))
    g_debug("no Reset button found: a reset leaves the Light rows as they are");
  gtk_widget_show_all(grid);
  return grid;
}
