// SPDX-License-Identifier: GPL-3.0-or-later
// The line under the dialog's sliders, and the moves that set the
// temperature and angle with a line of their own: a pick, Auto and the
// Light rows. They move the sliders' adjustments, as a drag would, so the
// settings record and the preview follow; a move the user makes on a
// slider clears the line, theirs keeps it.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "color/neutral.h"

struct NeutralSliders {
  GtkAdjustment* temperature;
  GtkAdjustment* angle;
  GtkAdjustment* exposure;  // watched only: a change by the user clears the line
};

struct SettingLine;

// A new line for the sliders, living as long as `dialog`; its widget is for
// the caller to pack. It keeps the room of a few lines, wrapped at the
// dialog's width, whether it says something or not.
SettingLine* new_setting_line(GtkWidget* dialog, const NeutralSliders& sliders);
GtkWidget* setting_line_widget(const SettingLine* line);

// Moves the temperature and angle to `setting` and shows `text`.
void show_setting(SettingLine* line, const NeutralSetting& setting, const std::string& text);

// Shows `text` alone, the sliders left where they are.
void show_line(SettingLine* line, const std::string& text);
