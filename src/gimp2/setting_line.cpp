// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/setting_line.h"

namespace {

// The longest line (German, the clipped-square refusal) takes three lines at
// the dialog's first width; room for them is kept from the start, so that
// the dialog neither grows nor moves its buttons when a line appears.
constexpr int RESERVED_LINES = 3;

}  // namespace

struct SettingLine {
  NeutralSliders sliders;
  GtkWidget* label;
  GtkWidget* holder;             // what the dialog packs: the label's room
  int wrap_width = 0;            // the width the label wraps at now
  bool setting_sliders = false;  // the sliders move because of us, not the user
};

namespace {

void clear_line(GtkAdjustment*, SettingLine* line) {
  if (!line->setting_sliders) gtk_label_set_text(GTK_LABEL(line->label), "");
}

void free_line(SettingLine* line) { delete line; }

int reserved_height(GtkWidget* label) {
  PangoLayout* layout = gtk_widget_create_pango_layout(label, "Ag");
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  return height * RESERVED_LINES;
}

// GTK 2 wraps a label at the width it is asked to have, and a label that asks
// for the width of its text widens the dialog. The holder asks for no width
// of its own, takes what the dialog gives it, and has the label wrap there.
void holder_size_request(GtkWidget*, GtkRequisition* requisition, SettingLine*) {
  requisition->width = 0;
}

void holder_size_allocate(GtkWidget*, GtkAllocation* allocation, SettingLine* line) {
  if (allocation->width == line->wrap_width) return;
  line->wrap_width = allocation->width;
  gtk_widget_set_size_request(line->label, allocation->width, reserved_height(line->label));
}

}  // namespace

SettingLine* new_setting_line(GtkWidget* dialog, const NeutralSliders& sliders) {
  auto* line = new SettingLine{sliders, gtk_label_new(""), gtk_alignment_new(0, 0, 1, 1)};
  gtk_misc_set_alignment(GTK_MISC(line->label), 0.0, 0.0);
  gtk_label_set_line_wrap(GTK_LABEL(line->label), TRUE);
  gtk_widget_set_size_request(line->label, -1, reserved_height(line->label));
  gtk_container_add(GTK_CONTAINER(line->holder), line->label);
  g_signal_connect_after(line->holder, "size-request", G_CALLBACK(holder_size_request), line);
  g_signal_connect(line->holder, "size-allocate", G_CALLBACK(holder_size_allocate), line);
  gtk_widget_show_all(line->holder);
  g_signal_connect_swapped(dialog, "destroy", G_CALLBACK(free_line), line);
  for (GtkAdjustment* adjustment : {sliders.temperature, sliders.angle, sliders.exposure})
    g_signal_connect(adjustment, "value-changed", G_CALLBACK(clear_line), line);
  return line;
}

GtkWidget* setting_line_widget(const SettingLine* line) { return line->holder; }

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
