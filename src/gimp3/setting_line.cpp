// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/setting_line.h"

#include "core/controls.h"

namespace {

void free_line(gpointer data) { delete static_cast<SettingLine*>(data); }

// Any change the user makes himself leaves the line behind.
void clear_line(SettingLine* line) {
  if (!line->applying) say(line, "");
}

}  // namespace

SettingLine* make_setting_line(GimpProcedureDialog* dialog, GimpProcedureConfig* config) {
  auto* line = new SettingLine{config, gtk_label_new("")};
  g_object_set_data_full(G_OBJECT(dialog), "quorvant-setting-line", line, free_line);
  gtk_label_set_xalign(GTK_LABEL(line->label), 0);
  gtk_label_set_line_wrap(GTK_LABEL(line->label), TRUE);
  g_signal_connect_swapped(config, "notify", G_CALLBACK(clear_line), line);
  return line;
}

void say(SettingLine* line, const std::string& text) {
  gtk_label_set_text(GTK_LABEL(line->label), text.c_str());
  gtk_widget_set_visible(line->label, !text.empty());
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
