// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/picker.h"

#include <libgimp/gimpui.h>

#include <string>

#include "core/neutral_controls.h"
#include "gimp2/auto_read.h"
#include "gimp2/cast_read.h"
#include "shell/neutral_log.h"
#include "shell/refusals.h"
#include "shell/remaining_cast.h"

namespace {

struct NeutralControls {
  GimpDrawable* drawable;
  const HighPrecision* precision;
  const TemperatureVals* settings;
  SampleSize* sample_size;
  GimpPreview* preview;
  SettingLine* line;
  GtkWidget* picker = nullptr;
  GtkWidget* picker_label = nullptr;
  // Non-null exactly while the crosshair is installed, so picker_toggled also uses it to tell
  // which state it is in.
  GdkCursor* crosshair = nullptr;
  // The preview's own cursors while the crosshair stands in for them.
  GdkCursor* default_cursor = nullptr;
  GdkCursor* move_cursor = nullptr;
};

// The preview area is as large as its allocation but draws the drawable, when
// smaller, centred in it (GimpPreviewArea's expose): a point of the area is
// a point of the drawable only inside that rectangle.
bool drawable_point(GimpPreview* preview, double event_x, double event_y, gint* x, gint* y) {
  GtkWidget* area = gimp_preview_get_area(preview);
  GtkAllocation allocation;
  gtk_widget_get_allocation(area, &allocation);
  const GimpPreviewArea* drawn = GIMP_PREVIEW_AREA(area);
  // Half the spare width is the left margin: with an area 200 wide and 120 drawn it is 40, so a
  // click at 50 becomes 10, and one at 30 becomes -10 and is turned down.
  const gint in_x = static_cast<gint>(event_x) - (allocation.width - drawn->width) / 2;
  const gint in_y = static_cast<gint>(event_y) - (allocation.height - drawn->height) / 2;
  if (in_x < 0 || in_y < 0 || in_x >= drawn->width || in_y >= drawn->height) return false;
  // Adds the scroll position and the preview's bounds.
  gimp_preview_untransform(preview, in_x, in_y, x, y);
  return true;
}

void pick(NeutralControls* controls, gint x, gint y) {
  GimpDrawable* drawable = controls->drawable;
  if (x < 0 || y < 0 || x >= static_cast<gint>(drawable->width) ||
      y >= static_cast<gint>(drawable->height))
    return;
  const CastSample sample = sample_drawable_cast(drawable, controls->precision, x, y,
                                                 sampled_radius(*controls->sample_size));
  if (sample.pixels == 0) {
    const char* refusal = nothing_to_sample_refusal().message;
    show_line(controls->line, refusal);
    const NeutralSetting unchanged{controls->settings->temperature, controls->settings->angle, {}};
    g_debug("%s", picked_log_line(x, y, unchanged, refusal).c_str());
    return;
  }
  const NeutralSetting setting = setting_for_cast(sample.cast, controls->settings->angle);
  const std::string text = remaining_cast_text(sample.cast, setting);
  show_setting(controls->line, setting, text);
  g_debug("%s", picked_log_line(x, y, setting, text).c_str());
}

// Ahead of the scrolled preview's own handler, which would start panning.
gboolean area_event(GtkWidget*, GdkEvent* event, NeutralControls* controls) {
  if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(controls->picker))) return FALSE;
  // GTK sends a double click as two plain presses followed by a GDK_2BUTTON_PRESS; the extra event
  // is matched here so that it is swallowed as well.
  const bool left_press = (event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS ||
                           event->type == GDK_3BUTTON_PRESS) &&
                          event->button.button == 1;
  // Releases, motion and other buttons go on to the preview's own handlers.
  if (!left_press) return FALSE;
  gint x = 0, y = 0;
  // Only plain presses pick, so a double click does not sample a third time. A press in the margin
  // picks nothing.
  if (event->type == GDK_BUTTON_PRESS &&
      drawable_point(controls->preview, event->button.x, event->button.y, &x, &y))
    pick(controls, x, y);
  // TRUE stops the event even when nothing was picked, so a left press never pans while the picker
  // is on.
  return TRUE;
}

// The label as `bold` or plain markup, its mnemonic kept.
void mark_picker_label(GtkWidget* label, bool bold) {
  gchar* escaped = g_markup_escape_text(_(PICKER_LABEL), -1);
  gchar* markup = bold ? g_strconcat("<b>", escaped, "</b>", nullptr) : g_strdup(escaped);
  gtk_label_set_markup_with_mnemonic(GTK_LABEL(label), markup);
  g_free(markup);
  g_free(escaped);
}

// GTK 2's themes draw a pressed toggle much as a raised one: the label
// turns bold while the picker is on. It keeps the bold width throughout, so
// that the preview's controls do not move when it turns.
void keep_bold_width(GtkWidget* label) {
  mark_picker_label(label, true);
  GtkRequisition bold;
  gtk_widget_size_request(label, &bold);
  mark_picker_label(label, false);
  gtk_widget_set_size_request(label, bold.width, -1);
}

// The preview puts back its own cursor after every redraw and resize, the
// scrolled one its move cursor when there is anywhere to scroll; so the
// crosshair takes the place of both while the picker is on.
void picker_toggled(GtkToggleButton* toggle, NeutralControls* controls) {
  GimpPreview* preview = controls->preview;
  GimpScrolledPreview* scrolled = GIMP_SCROLLED_PREVIEW(preview);
  GtkWidget* area = gimp_preview_get_area(preview);
  mark_picker_label(controls->picker_label, gtk_toggle_button_get_active(toggle));
  g_debug("picker %s", gtk_toggle_button_get_active(toggle) ? "on" : "off");
  if (gtk_toggle_button_get_active(toggle)) {
    if (controls->crosshair) return;
    controls->crosshair = gdk_cursor_new_for_display(gtk_widget_get_display(area), GDK_CROSSHAIR);
    controls->default_cursor = preview->default_cursor;
    controls->move_cursor = scrolled->cursor_move;
    preview->default_cursor = gdk_cursor_ref(controls->crosshair);
    scrolled->cursor_move = gdk_cursor_ref(controls->crosshair);
  } else {
    if (!controls->crosshair) return;
    gdk_cursor_unref(preview->default_cursor);
    gdk_cursor_unref(scrolled->cursor_move);
    preview->default_cursor = controls->default_cursor;
    scrolled->cursor_move = controls->move_cursor;
    gdk_cursor_unref(controls->crosshair);
    controls->crosshair = nullptr;
  }
  if (!gtk_widget_get_realized(area)) return;
  const bool scrollable = preview->xmax - preview->xmin > preview->width ||
                          preview->ymax - preview->ymin > preview->height;
  gdk_window_set_cursor(gtk_widget_get_window(area),
                        scrollable ? scrolled->cursor_move : preview->default_cursor);
}

void auto_clicked(GtkButton*, NeutralControls* controls) {
  PixelRect rect{0, 0, 0, 0};
  const gint64 start = g_get_monotonic_time();
  const AutoOutcome decided = auto_over_selection(controls->drawable, controls->precision,
                                                  controls->settings->angle, &rect);
  const double ms = static_cast<double>(g_get_monotonic_time() - start) / 1000;
  if (decided.accepted()) {
    show_setting(controls->line, decided.setting, decided.line);
    g_debug("%s",
            auto_log_line(rect.width, rect.height, ms, decided.setting, decided.line).c_str());
  } else {
    // The sliders stay where the user had them; the line says why.
    show_line(controls->line, decided.line);
    g_debug("%s", auto_declined_log_line(rect.width, rect.height, ms, decided.line).c_str());
  }
}

// Before the dialog goes, the preview gets its own cursors back: it frees
// them when its area is unrealized.
void dialog_answered(GtkDialog*, gint, NeutralControls* controls) {
  // This emits "toggled" only if the picker was on, and picker_toggled then restores the cursors.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(controls->picker), FALSE);
}

void free_controls(NeutralControls* controls) { delete controls; }

void average_toggled(GtkToggleButton* toggle, NeutralControls* controls) {
  controls->sample_size->average = gtk_toggle_button_get_active(toggle) ? 1 : 0;
}

void radius_changed(GtkSpinButton* spin, NeutralControls* controls) {
  controls->sample_size->radius = gtk_spin_button_get_value_as_int(spin);
}

// At the end of the Auto row, as GIMP's color picker has them: the toggle,
// then the radius, which only a toggle that is on makes matter.
void add_sample_size(GtkBox* row, NeutralControls* controls) {
  const SampleSize& size = *controls->sample_size;
  GtkObject* adjustment = gtk_adjustment_new(size.radius, SAMPLE_RADIUS_MIN, RADIUS_MAX, 1, 10, 0);
  GtkWidget* radius = gtk_spin_button_new(GTK_ADJUSTMENT(adjustment), 1, 0);
  gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(radius), TRUE);
  gtk_box_pack_end(row, radius, FALSE, FALSE, 0);
  GtkWidget* label = gtk_label_new(_(SAMPLE_RADIUS_LABEL));
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), radius);
  gtk_box_pack_end(row, label, FALSE, FALSE, 0);
  GtkWidget* average = gtk_check_button_new_with_label(_(SAMPLE_AVERAGE_LABEL));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(average), size.average != 0);
  gimp_help_set_help_data(average, _(SAMPLE_AVERAGE_TOOLTIP), nullptr);
  gimp_help_set_help_data(radius, _(SAMPLE_AVERAGE_TOOLTIP), nullptr);
  gtk_box_pack_end(row, average, FALSE, FALSE, 6);
  g_signal_connect(average, "toggled", G_CALLBACK(average_toggled), controls);
  g_signal_connect(radius, "value-changed", G_CALLBACK(radius_changed), controls);
  // Greyed out while off, as GIMP's own radius is.
  g_object_bind_property(average, "active", radius, "sensitive", G_BINDING_SYNC_CREATE);
  g_object_bind_property(average, "active", label, "sensitive", G_BINDING_SYNC_CREATE);
  gtk_widget_show(average);
  gtk_widget_show(label);
  gtk_widget_show(radius);
}

}  // namespace

void add_neutral_controls(GtkWidget* dialog, GtkWidget* preview, GtkBox* box,
                          GimpDrawable* drawable, const HighPrecision* precision,
                          const TemperatureVals* settings, SampleSize* sample_size,
                          SettingLine* line) {
  auto* controls =
      new NeutralControls{drawable, precision, settings, sample_size, GIMP_PREVIEW(preview), line};
  g_signal_connect_swapped(dialog, "destroy", G_CALLBACK(free_controls), controls);
  g_signal_connect(dialog, "response", G_CALLBACK(dialog_answered), controls);

  controls->picker = gtk_toggle_button_new();
  GtkWidget* inside = gtk_hbox_new(FALSE, 4);
  gtk_box_pack_start(GTK_BOX(inside),
                     gtk_image_new_from_stock(GIMP_STOCK_COLOR_PICKER_GRAY, GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  GtkWidget* label = gtk_label_new(nullptr);
  keep_bold_width(label);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), controls->picker);
  gtk_box_pack_start(GTK_BOX(inside), label, FALSE, FALSE, 0);
  controls->picker_label = label;
  gtk_container_add(GTK_CONTAINER(controls->picker), inside);
  gtk_widget_show_all(controls->picker);
  gimp_help_set_help_data(controls->picker, _(PICKER_TOOLTIP), nullptr);
  gtk_box_pack_start(GTK_BOX(gimp_preview_get_controls(GIMP_PREVIEW(preview))), controls->picker,
                     FALSE, FALSE, 0);
  g_signal_connect(controls->picker, "toggled", G_CALLBACK(picker_toggled), controls);
  g_signal_connect(gimp_preview_get_area(GIMP_PREVIEW(preview)), "event", G_CALLBACK(area_event),
                   controls);

  GtkWidget* row = gtk_hbox_new(FALSE, 6);
  gtk_box_pack_start(box, row, FALSE, FALSE, 0);
  gtk_widget_show(row);
  GtkWidget* auto_button = gtk_button_new_with_mnemonic(_(AUTO_LABEL));
  gimp_help_set_help_data(auto_button, _(AUTO_TOOLTIP), nullptr);
  gtk_box_pack_start(GTK_BOX(row), auto_button, FALSE, FALSE, 0);
  gtk_widget_show(auto_button);
  g_signal_connect(auto_button, "clicked", G_CALLBACK(auto_clicked), controls);
  add_sample_size(GTK_BOX(row), controls);
}
