// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/setting_line.h"

struct SettingLine {
  NeutralSliders sliders;
  GtkWidget* label;
  bool setting_sliders = false;  // the sliders move because of us, not the user
};

namespace {

void clear_line(GtkAdjustment*, SettingLine* line) {
  if (!line->setting_sliders) gtk_label_set_text(GTK_LABEL(line->label), "");
}

void free_line(SettingLine* line) { delete line; }

}  // namespace

SettingLine* new_setting_line(GtkWidget* dialog, const NeutralSliders& sliders) {
  auto* line = new SettingLine{sliders, gtk_label_new(""), false};
  gtk_misc_set_alignment(GTK_MISC(line->label), 0.0, 0.5);
  gtk_widget_show(line->label);
  g_signal_connect_swapped(dialog, "destroy", G_CALLBACK(free_line), line);
  for (GtkAdjustment* adjustment : {sliders.temperature, sliders.angle, sliders.exposure})
    g_signal_connect(adjustment, "value-changed", G_CALLBACK(clear_line), line);
  return line;
}

GtkWidget* setting_line_label(const SettingLine* line) { return line->label; }

void show_setting(SettingLine* line, const NeutralSetting& setting, const std::string& text) {
  line->setting_sliders = true;
  gtk_adjustment_set_value(line->sliders.temperature, setting.temperature);
  gtk_adjustment_set_value(line->sliders.angle, setting.angle);
  line->setting_sliders = false;
  show_line(line, text);
}

void show_line(SettingLine* line, const std::string& text) {
  gtk_label_set_text(GTK_LABEL(line->label), text.c_str());
}
