// SPDX-License-Identifier: GPL-3.0-or-later
// How the operation presents itself: its name for GEGL and scripts, and its
// title and menu entry in GIMP 3, chosen so that the non-destructive filter
// and the plug-in's classic dialog ("Color temperature...", beside it in the
// same menu) are told apart at a glance.
#pragma once

#define GEGL_OP_NAME_STRING "quorvant:temperature"
// The menu entry opens a dialog, hence the ellipsis (GIMP adds none to an
// operation's label); the title names the dialog and the entry in the
// layer's list of filters, beside GIMP's own "Color Temperature".
#define GEGL_OP_MENU_LABEL "Color temperature (non-destructive)..."
#define GEGL_OP_TITLE "Quorvant Color Temperature"
#define GEGL_OP_DESCRIPTION                                                                 \
  "Shifts the colours along an angle by the temperature (positive warms, negative cools) "  \
  "and adds the exposure to the luma; the same bytes as the Quorvant Temperature plug-in. " \
  "Works on 8-bit perceptual RGB of the image's own space: images of higher bit depth "     \
  "come out at 8-bit precision. The temperature counts to six decimals."
