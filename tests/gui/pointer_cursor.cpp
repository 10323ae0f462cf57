// SPDX-License-Identifier: GPL-3.0-or-later
#include "pointer_cursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

// Asks XFixes for the current cursor image over a connection opened and closed within each call.
std::string pointer_cursor(const std::string& display) {
  Display* connection = XOpenDisplay(display.c_str());
  if (!connection) return "";
  std::string name;
  if (XFixesCursorImage* image = XFixesGetCursorImage(connection)) {
    // Copied before XFree, which releases the name along with the image.
    if (image->name) name = image->name;
    XFree(image);
  }
  XCloseDisplay(connection);
  return name;
}
