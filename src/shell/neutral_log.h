// SPDX-License-Identifier: GPL-3.0-or-later
// The debug lines both dialogs log for each pick and each Auto, under the
// log domain quorvant-temperature (G_MESSAGES_DEBUG shows them).
//
// Tests and users' scripts read the numbers, so they are written the same
// way in every language: a decimal point, whatever LC_NUMERIC says. Only
// `line`, the sentence shown under the sliders, is in the user's language.
#pragma once

#include <string>

#include "color/neutral.h"

// "picked (x, y): temperature T, angle A; line"
std::string picked_log_line(int x, int y, const NeutralSetting& setting, const std::string& line);

// "auto over WxH in N ms: temperature T, angle A; line"
std::string auto_log_line(int width, int height, double milliseconds, const NeutralSetting& setting,
                          const std::string& line);

// "auto over WxH in N ms: left as it is; line", where Auto declined
std::string auto_declined_log_line(int width, int height, double milliseconds,
                                   const std::string& line);

// "light K K to I K: temperature T, angle A; line", with "daylight" for
// DAYLIGHT
std::string light_log_line(double kelvin, double intended, const NeutralSetting& setting,
                           const std::string& line);
