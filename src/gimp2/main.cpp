// SPDX-License-Identifier: GPL-3.0-or-later
// Process entry: everything is handed to the GIMP plug-in library, which
// calls back query and run. The arguments are GIMP's, passed on untouched.
#include <libgimp/gimp.h>

#include "gimp2/query.h"
#include "gimp2/run.h"

const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, query, run};

// Defines main (and WinMain on Windows), each only calling gimp_main.
MAIN()
