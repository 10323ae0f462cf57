// SPDX-License-Identifier: GPL-3.0-or-later
// The GIMP 3 programs the tests start. Every GIMP 3.x installs these links
// beside its own names (gimp-console-3.0, gimp-console-3.2, ...), so the tests
// run whichever GIMP 3 the machine has without naming its minor version.
#pragma once

constexpr char GIMP3_CONSOLE[] = "gimp-console-3";
constexpr char GIMP3_GUI[] = "gimp-3";
