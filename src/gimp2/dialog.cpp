// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/dialog.h"

#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include "core/controls.h"
#include "core/settings.h"
#include "gimp2/light_rows.h"
#include "gimp2/picker.h"
#include "gimp2/preview.h"

namespace {

// One row of label, slider and spin button. The record is written first and
// the preview invalidated second, so the redraw sees the new value.
GtkAdjustment* add_slider(GtkTable* table, int row, const SettingControl& control, double value,
                          GCallback update, gpointer field, GtkWidget* preview) {
  GtkObject* adjustment = gimp_scale_entry_new(
      table, 0, row, _(control.label), 120, 5, value, control.lower, control.upper, control.step,
      control.page, static_cast<guint>(control.digits), TRUE, 0, 0, nullptr, nullptr);
  g_signal_connect(adjustment, "value-changed", update, field);
  g_signal_connect_swapped(adjustment, "value-changed", G_CALLBACK(gimp_preview_invalidate),
                           preview);
  return GTK_ADJUSTMENT(adjustment);
}

}  // namespace

bool temperature_dialog(GimpDrawable* drawable, const HighPrecision* precision,
                        TemperatureVals* settings, SampleSize* sample_size) {
  gimp_ui_init(PLUG_IN_PROC, TRUE);

  GtkWidget* dialog =
      gimp_dialog_new(_(DIALOG_TITLE), PLUG_IN_PROC, nullptr, static_cast<GtkDialogFlags>(0),
                      gimp_standard_help_func, HELP_ID, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL,
                      GTK_STOCK_OK, GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_alternative_button_order(GTK_DIALOG(dialog), GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL,
                                          -1);
  gimp_window_set_transient(GTK_WINDOW(dialog));

  GtkWidget* main_vbox = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(main_vbox), 12);
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), main_vbox);
  gtk_widget_show(main_vbox);

  // Made from the drawable's id: libgimp's older constructor, which takes the
  // GimpDrawable, sets the preview's drawable id twice over its two
  // construct properties and prints a LibGimp-CRITICAL each time the dialog
  // opens. The redraw (preview.cpp) asks the preview for its GimpDrawable,
  // which is the preview's public field; only the older constructor fills
  // it, so it is set here.
  GtkWidget* preview = gimp_drawable_preview_new_from_drawable_id(drawable->drawable_id);
  GIMP_DRAWABLE_PREVIEW(preview)->drawable = drawable;
  gtk_box_pack_start(GTK_BOX(main_vbox), preview, TRUE, TRUE, 0);
  gtk_widget_show(preview);
  const PreviewSource source{settings, precision};
  g_signal_connect(preview, "invalidated", G_CALLBACK(preview_update),
                   const_cast<PreviewSource*>(&source));

  // The three sliders, then the Light and Intended rows in their columns.
  GtkWidget* table = gtk_table_new(5, 3, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(table), 6);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_box_pack_start(GTK_BOX(main_vbox), table, FALSE, FALSE, 0);
  gtk_widget_show(table);

  NeutralSliders sliders;
  sliders.temperature =
      add_slider(GTK_TABLE(table), 0, TEMPERATURE_CONTROL, settings->temperature,
                 G_CALLBACK(gimp_double_adjustment_update), &settings->temperature, preview);
  sliders.angle = add_slider(GTK_TABLE(table), 1, ANGLE_CONTROL, settings->angle,
                             G_CALLBACK(gimp_int_adjustment_update), &settings->angle, preview);
  sliders.exposure =
      add_slider(GTK_TABLE(table), 2, EXPOSURE_CONTROL, settings->exposure,
                 G_CALLBACK(gimp_int_adjustment_update), &settings->exposure, preview);
  SettingLine* line = new_setting_line(dialog, sliders);
  add_light_rows(dialog, GTK_TABLE(table), 3, settings, line);
  add_neutral_controls(dialog, preview, GTK_BOX(main_vbox), drawable, precision, settings,
                       sample_size, line);
  gtk_box_pack_start(GTK_BOX(main_vbox), setting_line_widget(line), FALSE, FALSE, 0);

  gtk_widget_show(dialog);
  const bool confirmed = gimp_dialog_run(GIMP_DIALOG(dialog)) == GTK_RESPONSE_OK;
  gtk_widget_destroy(dialog);
  return confirmed;
}
