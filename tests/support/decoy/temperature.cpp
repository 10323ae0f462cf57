// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' decoy for a copy of ours installed for the user: the benchmark's
// pass-through under the operation's name, and from a file of the same name,
// so that GEGL takes it for the same plug-in (its type is named after the
// file). Loaded before the build's module, it would be the one a test uses.
#ifndef GEGL_PROPERTIES
#define GEGL_OP_C_SOURCE temperature.cpp
#define QUORVANT_PASSTHROUGH_AS_TEMPERATURE
#endif
#include "gegl_passthrough.cpp"
