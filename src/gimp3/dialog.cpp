// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/dialog.h"

#include <libgimp/gimpui.h>

#include "core/controls.h"
#include "gimp3/preview.h"

namespace {

// The steps, pages and digits the 2.10 dialog has, on GIMP 3's scale entry.
void add_scale(GimpProcedureDialog* dialog, const SettingControl& control) {
  GtkWidget* scale = gimp_procedure_dialog_get_scale_entry(dialog, control.name, 1.0);
  gimp_label_spin_set_increments(GIMP_LABEL_SPIN(scale), control.step, control.page);
  gimp_label_spin_set_digits(GIMP_LABEL_SPIN(scale), control.digits);
}

}  // namespace

bool temperature_dialog(GimpProcedure* procedure, GimpProcedureConfig* config,
                        GimpDrawable* drawable) {
  gimp_ui_init(PLUG_IN_PROC);
  GtkWidget* dialog = gimp_procedure_dialog_new(procedure, config, DIALOG_TITLE);
  gimp_window_set_transient(GTK_WINDOW(dialog));

  GtkWidget* main_vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(main_vbox), 12);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), main_vbox, TRUE,
                     TRUE, 0);
  gtk_widget_show(main_vbox);

  GtkWidget* preview = gimp_drawable_preview_new_from_drawable(drawable);
  gtk_box_pack_start(GTK_BOX(main_vbox), preview, TRUE, TRUE, 0);
  gtk_widget_show(preview);
  g_signal_connect(preview, "invalidated", G_CALLBACK(preview_update), config);

  add_scale(GIMP_PROCEDURE_DIALOG(dialog), TEMPERATURE_CONTROL);
  add_scale(GIMP_PROCEDURE_DIALOG(dialog), ANGLE_CONTROL);
  add_scale(GIMP_PROCEDURE_DIALOG(dialog), EXPOSURE_CONTROL);
  gimp_procedure_dialog_fill(GIMP_PROCEDURE_DIALOG(dialog), TEMPERATURE_CONTROL.name,
                             ANGLE_CONTROL.name, EXPOSURE_CONTROL.name, nullptr);
  // Every change of a value redraws the preview with the config as it then
  // stands.
  g_signal_connect_swapped(config, "notify", G_CALLBACK(gimp_preview_invalidate), preview);

  const bool confirmed = gimp_procedure_dialog_run(GIMP_PROCEDURE_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return confirmed;
}
