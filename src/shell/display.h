// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a plug-in can open a window on the display its GIMP runs on.
#pragma once

// GIMP's UI set-up points GTK at GIMP's display and then calls gtk_init,
// which ends the process when there is none (a headless GIMP). This does the
// same set-up and asks open_display (the shell's gtk_init_check) instead, so
// that an interactive run can refuse in words. gimp_display is what
// gimp_display_name() returned; it becomes DISPLAY only when it names an X
// display (host:number): GIMP 3 may name a Wayland display, which DISPLAY
// must not be set to.
bool display_available(const char* gimp_display, bool (*open_display)());
