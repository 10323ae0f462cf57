// SPDX-License-Identifier: GPL-3.0-or-later
// The formats the operation works in, shared with the benchmark's
// pass-through so that its baseline moves exactly the same bytes: the
// source's own space in 8-bit perceptual form, with alpha where the source
// has it (or is not known yet). These are the bytes the plug-ins read from a
// drawable; high bit depth images are read at 8 bits, as the GIMP 3 plug-in
// reads them.
#pragma once

#include <gegl-plugin.h>

inline void use_perceptual_u8_formats(GeglOperation* operation) {
  const Babl* space = gegl_operation_get_source_space(operation, "input");
  const Babl* source = gegl_operation_get_source_format(operation, "input");
  const bool alpha = !source || babl_format_has_alpha(source);
  const Babl* format = babl_format_with_space(alpha ? "R'G'B'A u8" : "R'G'B' u8", space);
  gegl_operation_set_format(operation, "input", format);
  gegl_operation_set_format(operation, "output", format);
}
