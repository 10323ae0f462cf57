// The settings dialog of an interactive run.
#pragma once

#include <libgimp/gimp.h>

// Shows "Temperature" with its preview and three sliders, which edit the
// process-wide settings record in place. True when the user pressed OK.
bool temperature_dialog(GimpDrawable* drawable);
