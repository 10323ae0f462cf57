// The settings dialog of an interactive run.
#pragma once

#include <libgimp/gimp.h>

// False when no display can be opened (GIMP runs headless), so the
// interactive run can refuse instead of ending in gtk_init.
bool display_available();

// Shows "Temperature" with its preview and three sliders, which edit the
// process-wide settings record in place. True when the user pressed OK.
bool temperature_dialog(GimpDrawable* drawable);
