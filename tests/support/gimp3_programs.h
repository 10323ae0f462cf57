// SPDX-License-Identifier: GPL-3.0-or-later
// The GIMP 3 programs the tests start. Every GIMP 3.x installs these links
// beside its own names (which carry the minor version), so the tests run
// whichever GIMP 3 the machine has without naming it.
#pragma once

constexpr char GIMP3_CONSOLE[] = "gimp-console-3";
constexpr char GIMP3_GUI[] = "gimp-3";
