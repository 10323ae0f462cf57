// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/display.h"

#include <cstdlib>
#include <cstring>

bool display_available(const char* gimp_display, bool (*open_display)()) {
  if (gimp_display && std::strchr(gimp_display, ':')) setenv("DISPLAY", gimp_display, 1);
  return open_display();
}
