// SPDX-License-Identifier: GPL-3.0-or-later
// The formats the operation works in, shared with the benchmark's
// pass-through so that its baseline moves exactly the same bytes: those
// working_format() chooses for the source (gegl/working_format.h), in the
// source's own space.
#pragma once

#include <gegl-plugin.h>

#include "gegl/working_format.h"

inline WorkingFormat use_working_formats(GeglOperation* operation) {
  const WorkingFormat chosen = working_format(gegl_operation_get_source_format(operation, "input"),
                                              gegl_operation_get_source_space(operation, "input"));
  gegl_operation_set_format(operation, "input", chosen.format);
  gegl_operation_set_format(operation, "output", chosen.format);
  return chosen;
}
