// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/setting_line.h"

#include "core/controls.h"

namespace {

// The longest line (German, the clipped-square refusal) takes three lines at
// the dialog's first width; room for them is kept from the start, so that
// the dialog neither grows nor moves its buttons when a line appears.
constexpr int RESERVED_LINES = 3;

int reserved_height(GtkWidget* label) {
  PangoLayout* layout = gtk_widget_create_pango_layout(label, "Ag");
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  return height * RESERVED_LINES;
}

// The room follows the label's font, which its style sets.
void reserve_lines(GtkWidget* label, gpointer /*unused*/) {
  gtk_widget_set_size_request(label, -1, reserved_height(label));
}

void free_line(gpointer data) { delete static_cast<SettingLine*>(data); }

// Any change the user makes himself leaves the line behind.
void clear_line(SettingLine* line) {
  if (!line->applying) say(line, "");
}

}  // namespace

SettingLine* make_setting_line(GimpProcedureDialog* dialog, GimpProcedureConfig* config) {
  auto* line = new SettingLine{config, gtk_label_new("")};
  g_object_set_data_full(G_OBJECT(dialog), "quorvant-setting-line", line, free_line);
  GtkLabel* label = GTK_LABEL(line->label);
  gtk_label_set_xalign(label, 0);
  gtk_label_set_yalign(label, 0);
  // Wrapped at the width the dialog gives it, asking for next to none: a
  // long line does not widen the dialog, and one longer than the room ends
  // in an ellipsis.
  gtk_label_set_line_wrap(label, TRUE);
  gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
  gtk_label_set_lines(label, RESERVED_LINES);
  gtk_label_set_max_width_chars(label, 1);
  reserve_lines(line->label, nullptr);
  g_signal_connect(line->label, "style-updated", G_CALLBACK(reserve_lines), nullptr);
  gtk_widget_show(line->label);
  g_signal_connect_swapped(config, "notify", G_CALLBACK(clear_line), line);
  return line;
}

void say(SettingLine* line, const std::string& text) {
  gtk_label_set_text(GTK_LABEL(line->label), text.c_str());
}

void apply_found_setting(SettingLine* line, const NeutralSetting& setting,
                         const std::string& text) {
  line->applying = true;
  g_object_set(line->config, TEMPERATURE_CONTROL.name, setting.temperature, ANGLE_CONTROL.name,
               setting.angle, nullptr);
  line->applying = false;
  say(line, text);
}

int current_angle(const SettingLine* line) {
  gint angle = 0;
  g_object_get(line->config, ANGLE_CONTROL.name, &angle, nullptr);
  return angle;
}
