// SPDX-License-Identifier: GPL-3.0-or-later
#include "mnemonic.h"

#include <glib.h>

#include <array>

std::string mnemonic_key(const std::string& label) {
  // Stopping one short of the end means a lone trailing underscore gives no key.
  for (size_t at = 0; at + 1 < label.size(); ++at) {
    if (label[at] != '_') continue;
    if (label[at + 1] == '_') {
      // Steps over the second underscore too, so "A__B_c" gives "c", not "b".
      ++at;
      continue;
    }
    const char* start = label.c_str() + at + 1;
    const char* end = g_utf8_next_char(start);
    gchar* lower = g_utf8_strdown(start, end - start);
    const std::string key = lower;
    // GLib allocated this string, so it is freed only once key holds a copy.
    g_free(lower);
    return key;
  }
  return "";
}

std::string ellipsis_of(const std::string& label) {
  // Spaces GIMP's catalogues put before an ellipsis: plain, no-break, thin
  // and narrow no-break.
  const std::array<std::string, 6> pieces = {".",        "\342\200\246", " ",
                                             "\302\240", "\342\200\211", "\342\200\257"};
  size_t end = label.size();
  // Repeats until a whole pass strips nothing, as pieces may mix: "Hot ..." loses a dot in each of
  // three passes, the space in the third.
  for (bool more = true; more;) {
    more = false;
    for (const std::string& piece : pieces)
      if (end >= piece.size() && label.compare(end - piece.size(), piece.size(), piece) == 0) {
        end -= piece.size();
        more = true;
      }
  }
  return label.substr(end);
}
