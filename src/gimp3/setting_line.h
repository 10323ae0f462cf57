// SPDX-License-Identifier: GPL-3.0-or-later
// The line under the sliders, which the picker, Auto and the Light rows
// share: each sets a temperature and angle it found on the config and says
// there what that setting could not reach, or why it set nothing. Any other
// change of the config (a slider moved, Reset) takes the line away.
#pragma once

#include <libgimp/gimpui.h>

#include <string>

#include "color/neutral.h"

struct SettingLine {
  GimpProcedureConfig* config;
  GtkWidget* label;
  bool applying = false;  // the config changes because of a setting found
};

// A line for the dialog's config, which the dialog owns; its label is not
// packed yet. It keeps the room of a few lines, wrapped at the dialog's
// width, whether it says something or not.
SettingLine* make_setting_line(GimpProcedureDialog* dialog, GimpProcedureConfig* config);

// Shows `text`; "" leaves the room empty.
void say(SettingLine* line, const std::string& text);

// Sets the setting's temperature and angle on the config as a slider change
// does (the preview follows), then says `text`.
void apply_found_setting(SettingLine* line, const NeutralSetting& setting, const std::string& text);

// The angle the config holds now: a search keeps it among equal settings.
int current_angle(const SettingLine* line);
