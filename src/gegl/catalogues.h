// SPDX-License-Identifier: GPL-3.0-or-later
// The operation's translations: its title, description and properties'
// labels and blurbs are looked up in the project's domain when GEGL makes
// its class. A user's install has no prefix to find the catalogues by, so
// they lie beside the module, in quorvant-temperature-locale/, found from
// the module's own file.
#pragma once

#define GEGL_OP_LOCALE_FOLDER "quorvant-temperature-locale"
