// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/neutral_log.h"

#include <charconv>

#include "color/light.h"

namespace {

// printf's %.Nf writes a decimal comma under a German LC_NUMERIC;
// to_chars never looks at the locale.
std::string fixed(double value, int decimals) {
  // to_chars reports where it stopped and writes no closing NUL, so the string is built from the
  // range up to written.ptr.
  char text[64];
  const auto written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, written.ptr);
}

// The common tail of the three lines that carry a setting, so a script can read it with one
// pattern: a temperature of -0.6 and an angle of 30 give "temperature -0.60, angle 30; " and then
// the sentence.
std::string setting_and_line(const NeutralSetting& setting, const std::string& line) {
  return "temperature " + fixed(setting.temperature, 2) + ", angle " +
         std::to_string(setting.angle) + "; " + line;
}

// Shared by the applied and the declined Auto line. The time is rounded to whole milliseconds,
// 12.4 giving "12 ms".
std::string auto_prefix(int width, int height, double milliseconds) {
  return "auto over " + std::to_string(width) + "x" + std::to_string(height) + " in " +
         fixed(milliseconds, 0) + " ms: ";
}

std::string light_name(double kelvin) {
  // Only a value exactly equal to DAYLIGHT becomes the word; others are rounded to whole kelvin.
  return kelvin == DAYLIGHT ? std::string("daylight") : fixed(kelvin, 0) + " K";
}

}  // namespace

std::string picked_log_line(int x, int y, const NeutralSetting& setting, const std::string& line) {
  return "picked (" + std::to_string(x) + ", " + std::to_string(y) +
         "): " + setting_and_line(setting, line);
}

std::string auto_log_line(int width, int height, double milliseconds, const NeutralSetting& setting,
                          const std::string& line) {
  return auto_prefix(width, height, milliseconds) + setting_and_line(setting, line);
}

std::string auto_declined_log_line(int width, int height, double milliseconds,
                                   const std::string& line) {
  // No setting was found, so no numbers stand here that could be taken for one.
  return auto_prefix(width, height, milliseconds) + "left as it is; " + line;
}

std::string light_log_line(double kelvin, double intended, const NeutralSetting& setting,
                           const std::string& line) {
  return "light " + light_name(kelvin) + " to " + light_name(intended) + ": " +
         setting_and_line(setting, line);
}
