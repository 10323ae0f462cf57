// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/dialog.h"

#include <libgimp/gimpui.h>

#include <algorithm>
#include <string>

#include "core/controls.h"
#include "core/gimp3_dialog_texts.h"
#include "core/neutral_controls.h"
#include "gimp3/light_rows.h"
#include "gimp3/picker.h"
#include "gimp3/preview.h"
#include "gimp3/setting_line.h"

namespace {

constexpr char PREVIEW_ID[] = "preview";

// GIMP 3's own filters' control: a spin scale as wide as the dialog, its
// label inside, with the steps, pages and digits the 2.10 dialog has, and a
// tooltip that says what the setting does.
GtkWidget* add_spin_scale(GimpProcedureDialog* dialog, const SettingControl& control,
                          const char* tooltip) {
  GtkWidget* scale = gimp_procedure_dialog_get_spin_scale(dialog, control.name, 1.0);
  // The label as the 2.10 dialog writes it, mnemonic included, without the
  // colon that only a label beside its field needs.
  std::string label = _(control.label);
  if (!label.empty() && label.back() == ':') label.pop_back();
  gimp_spin_scale_set_label(GIMP_SPIN_SCALE(scale), label.c_str());
  gtk_spin_button_set_increments(GTK_SPIN_BUTTON(scale), control.step, control.page);
  gtk_spin_button_set_digits(GTK_SPIN_BUTTON(scale), static_cast<guint>(control.digits));
  gimp_help_set_help_data(scale, _(tooltip), nullptr);
  return scale;
}

// GimpPreview asks for its area's size whenever its style changes: a square
// of its style's size, at most the previewed area's. Asked again after it,
// the first size is wider than high, as a photo is.
void ask_first_size(GtkWidget* preview, gpointer /*unused*/) {
  gint xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  gimp_preview_get_bounds(GIMP_PREVIEW(preview), &xmin, &ymin, &xmax, &ymax);
  gtk_widget_set_size_request(gimp_preview_get_area(GIMP_PREVIEW(preview)),
                              std::min(PREVIEW_FIRST_WIDTH, xmax - xmin),
                              std::min(PREVIEW_FIRST_HEIGHT, ymax - ymin));
}

// Packs a widget of the dialog's box so that it stays at its natural height
// when the dialog grows.
void keep_height(GtkWidget* widget) {
  GtkWidget* box = gtk_widget_get_parent(widget);
  if (GTK_IS_BOX(box))
    gtk_container_child_set(GTK_CONTAINER(box), widget, "expand", FALSE, "fill", FALSE, nullptr);
}

// GimpPreview keeps its grid (the area, its scroll bars and the controls
// row) in an aspect frame of the shape the area first asked for, which
// leaves room unused beside it in a dialog made wider than that shape. The
// grid takes the frame's place in the preview's box instead, and the area
// takes what room the grid is given: the controls row then spans the
// dialog's width, as the sliders do.
void drop_aspect_frame(GimpPreview* preview) {
  GtkWidget* frame = gimp_preview_get_frame(preview);
  GtkWidget* grid = gimp_preview_get_grid(preview);
  GtkWidget* box = frame ? gtk_widget_get_parent(frame) : nullptr;
  if (!GTK_IS_ASPECT_FRAME(frame) || gtk_widget_get_parent(grid) != frame || !GTK_IS_BOX(box)) {
    g_debug("the preview is not in an aspect frame: it keeps its shape");
    return;
  }
  g_object_ref(grid);
  gtk_container_remove(GTK_CONTAINER(frame), grid);
  gtk_box_pack_start(GTK_BOX(box), grid, TRUE, TRUE, 0);
  gtk_box_reorder_child(GTK_BOX(box), grid, 0);
  g_object_unref(grid);
  gtk_widget_hide(frame);
  GtkWidget* area_frame = gtk_widget_get_parent(gimp_preview_get_area(preview));
  gtk_widget_set_hexpand(area_frame, TRUE);
  gtk_widget_set_vexpand(area_frame, TRUE);
}

// Puts the middle of the previewed area (the selection, or the whole
// drawable) in the middle of the preview at its first size, and again at
// each later size until the user scrolls it: from then on a new size keeps
// wherever the user scrolled to.
struct Centring {
  GimpPreview* preview;
  gulong handler;
  int width = 0, height = 0;  // the size it was last centred for
  int x = 0, y = 0;           // where that put it
};

void centre_until_scrolled(GtkWidget* area, GdkRectangle* /*allocation*/, Centring* centring) {
  gint width = 0, height = 0;
  gimp_preview_get_size(centring->preview, &width, &height);
  if (width <= 1 || height <= 1 || (width == centring->width && height == centring->height)) return;
  if (centring->width > 0) {
    gint x = 0, y = 0;
    gimp_preview_get_position(centring->preview, &x, &y);
    if (x != centring->x || y != centring->y) {
      g_signal_handler_disconnect(area, centring->handler);
      return;
    }
  }
  gint xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  gimp_preview_get_bounds(centring->preview, &xmin, &ymin, &xmax, &ymax);
  gimp_scrolled_preview_set_position(GIMP_SCROLLED_PREVIEW(centring->preview),
                                     (xmin + xmax - width) / 2, (ymin + ymax - height) / 2);
  gimp_preview_get_position(centring->preview, &centring->x, &centring->y);
  centring->width = width;
  centring->height = height;
}

// The picker's "Sample average" toggle and its radius in one row, as
// GIMP's color picker has them; the radius greyed out while the toggle is
// off.
GtkWidget* make_sample_row(GimpProcedureDialog* dialog, GimpProcedureConfig* config) {
  gimp_procedure_dialog_get_widget(dialog, SAMPLE_AVERAGE_NAME, G_TYPE_NONE);
  GtkWidget* radius = gimp_procedure_dialog_get_spin_scale(dialog, SAMPLE_RADIUS_NAME, 1.0);
  gtk_widget_set_hexpand(radius, TRUE);
  gimp_procedure_dialog_set_sensitive(dialog, SAMPLE_RADIUS_NAME, TRUE, G_OBJECT(config),
                                      SAMPLE_AVERAGE_NAME, FALSE);
  GtkWidget* row = gimp_procedure_dialog_fill_box(dialog, "sample-row", SAMPLE_AVERAGE_NAME,
                                                  SAMPLE_RADIUS_NAME, nullptr);
  gtk_orientable_set_orientation(GTK_ORIENTABLE(row), GTK_ORIENTATION_HORIZONTAL);
  gtk_box_set_spacing(GTK_BOX(row), 12);
  return row;
}

}  // namespace

bool temperature_dialog(GimpProcedure* procedure, GimpProcedureConfig* config,
                        GimpDrawable* drawable) {
  gimp_ui_init(PLUG_IN_PROC);
  GtkWidget* dialog = gimp_procedure_dialog_new(procedure, config, _(DIALOG_TITLE));
  gimp_window_set_transient(GTK_WINDOW(dialog));
  GimpProcedureDialog* procedure_dialog = GIMP_PROCEDURE_DIALOG(dialog);

  GtkWidget* preview =
      gimp_procedure_dialog_get_drawable_preview(procedure_dialog, PREVIEW_ID, drawable);
  ask_first_size(preview, nullptr);
  g_signal_connect_after(preview, "style-updated", G_CALLBACK(ask_first_size), nullptr);
  GtkWidget* area = gimp_preview_get_area(GIMP_PREVIEW(preview));
  Centring centring = {GIMP_PREVIEW(preview), 0};
  centring.handler =
      g_signal_connect_after(area, "size-allocate", G_CALLBACK(centre_until_scrolled), &centring);
  g_signal_connect(preview, "invalidated", G_CALLBACK(preview_update), config);
  drop_aspect_frame(GIMP_PREVIEW(preview));

  GtkWidget* const scales[] = {
      add_spin_scale(procedure_dialog, TEMPERATURE_CONTROL, TEMPERATURE_TOOLTIP),
      add_spin_scale(procedure_dialog, ANGLE_CONTROL, ANGLE_TOOLTIP),
      add_spin_scale(procedure_dialog, EXPOSURE_CONTROL, EXPOSURE_TOOLTIP)};
  gimp_procedure_dialog_fill(procedure_dialog, PREVIEW_ID, TEMPERATURE_CONTROL.name,
                             ANGLE_CONTROL.name, EXPOSURE_CONTROL.name, nullptr);
  // The preview takes what the dialog grows by; the scales keep their height.
  for (GtkWidget* scale : scales) keep_height(scale);
  // Under the sliders the Light rows, then the line that the rows, the
  // picker and Auto share, whose room is kept when it says nothing.
  SettingLine* line = make_setting_line(procedure_dialog, config);
  GtkBox* content = GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog)));
  gtk_box_pack_start(content, make_light_rows(procedure_dialog, line), FALSE, FALSE, 0);
  gtk_box_pack_start(content, make_sample_row(procedure_dialog, config), FALSE, FALSE, 0);
  gtk_box_pack_start(content, line->label, FALSE, FALSE, 0);
  add_neutral_controls(procedure_dialog, drawable, GIMP_PREVIEW(preview), line);
  // Every change of a value redraws the preview with the config as it then
  // stands.
  g_signal_connect_swapped(config, "notify", G_CALLBACK(gimp_preview_invalidate), preview);

  const bool confirmed = gimp_procedure_dialog_run(procedure_dialog);
  gtk_widget_destroy(dialog);
  return confirmed;
}
