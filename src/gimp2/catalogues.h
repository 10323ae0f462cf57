// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's translations, installed in locale/ beside the executable.
#pragma once

// Tells GIMP the text domain and where its catalogues are, so that GIMP
// shows the menu entry and the procedures' blurbs in the user's language.
// Called from query, with the English texts registered as they are.
void register_catalogues();

// Binds the domain for the texts the plug-in shows itself (the dialog, the
// progress, the refusals). Called first thing in run.
void bind_catalogues();
