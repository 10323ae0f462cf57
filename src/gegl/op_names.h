// SPDX-License-Identifier: GPL-3.0-or-later
// How the operation presents itself: its name for GEGL, scripts and XCF
// files, and the one name a user sees of it in GIMP 3 (menu entry, filter
// dialog, the layer's list of filters, the undo step). Beside it in the
// Colors menu are the plug-in's "Color temperature..." (applied once, in
// its own dialog) and GIMP's own "Color Temperature" (a conversion between
// two temperatures in Kelvin): the name says what sets this one apart, the
// description says how it differs from both.
#pragma once

#include "core/i18n.h"
#include "shell/operation.h"

#define GEGL_OP_NAME_STRING OPERATION_NAME
// The title names the filter dialog, the entry in the layer's list of
// filters and the undo step; the menu entry is the same with an ellipsis,
// as it opens a dialog (GIMP adds none to an operation's label), and a
// mnemonic that none of GIMP's entries in the Colors menu takes.
// Message ids, each whole, as xgettext reads them; shown through _().
#define GEGL_OP_TITLE N_("Color temperature as layer filter")
#define GEGL_OP_MENU_LABEL N_("Color temperature as layer _filter...")
// The tooltip of the menu entry in GIMP 3, and the text inside GIMP 2.10's
// GEGL tool, so true in both: one short phrase, as GIMP's own.
#define GEGL_OP_DESCRIPTION N_("Warm or cool the image and correct its exposure, as a filter")
