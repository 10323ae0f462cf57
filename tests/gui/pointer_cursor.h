// SPDX-License-Identifier: GPL-3.0-or-later
// The cursor the pointer shows, as the X server has it.
#pragma once

#include <string>

// The cursor's name on `display` ("crosshair", "hand1", ...), or "" for an
// unnamed one or no display. Kept apart from the tests: Xlib's headers
// define macros (Success, None, Status) that clash with ordinary names.
std::string pointer_cursor(const std::string& display);
