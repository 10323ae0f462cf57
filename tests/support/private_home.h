// SPDX-License-Identifier: GPL-3.0-or-later
// A home of the test program's own, so that nothing installed for the user
// who runs the tests is ever loaded by what the tests start, and one locale
// whatever the user's.
#pragma once

// Points HOME and the XDG folders at a new empty folder (removed when the
// program ends), forgets GIMP's and GEGL's folder variables, and sets the
// C.UTF-8 locale. Call before anything reads them: GLib keeps the first
// answer.
void use_private_home();
