// SPDX-License-Identifier: GPL-3.0-or-later
// quorvant:passthrough, the benchmark's baseline: the same formats as
// quorvant:temperature (gegl/working_format.h), and process() only copies.
// What is left of a merge once the adjustment itself costs nothing. Its
// property "format" names another babl format to copy in instead (in the
// source's space, "R'G'B'A u16" say): the copy-only operation of another
// precision.
//
// With QUORVANT_PASSTHROUGH_AS_TEMPERATURE it takes the adjustment's own
// name (tests/support/decoy/).

#ifdef GEGL_PROPERTIES

property_string(format, "Format", "")

#else

#include <cstring>

#include "gegl/op_formats.h"

#define GEGL_OP_POINT_FILTER
#ifdef QUORVANT_PASSTHROUGH_AS_TEMPERATURE
#define GEGL_OP_NAME quorvant_temperature
#define PASSTHROUGH_NAME "quorvant:temperature"
#else
#define GEGL_OP_NAME quorvant_passthrough
#define PASSTHROUGH_NAME "quorvant:passthrough"
#endif
#ifndef GEGL_OP_C_SOURCE
#define GEGL_OP_C_SOURCE gegl_passthrough.cpp
#endif
#include "gegl-op.h"

namespace {

void prepare(GeglOperation* operation) {
  const char* name = GEGL_PROPERTIES(operation)->format;
  if (!name || !*name || !babl_format_exists(name)) {
    use_working_formats(operation);
    return;
  }
  const Babl* format =
      babl_format_with_space(name, gegl_operation_get_source_space(operation, "input"));
  gegl_operation_set_format(operation, "input", format);
  gegl_operation_set_format(operation, "output", format);
}

gboolean process(GeglOperation* operation, void* in_buf, void* out_buf, glong n_pixels,
                 const GeglRectangle*, gint) {
  const int bpp = babl_format_get_bytes_per_pixel(gegl_operation_get_format(operation, "output"));
  if (n_pixels > 0 && in_buf != out_buf)
    std::memcpy(out_buf, in_buf, static_cast<size_t>(n_pixels) * static_cast<size_t>(bpp));
  return TRUE;
}

}  // namespace

static void gegl_op_class_init(GeglOpClass* klass) {
  GeglOperationClass* operation_class = GEGL_OPERATION_CLASS(klass);
  GEGL_OPERATION_CLASS(klass)->prepare = prepare;
  GEGL_OPERATION_POINT_FILTER_CLASS(klass)->process = process;
  gegl_operation_class_set_keys(operation_class, "name", PASSTHROUGH_NAME, "title",
                                "Pass-through (benchmark)", "categories", "color", "description",
                                "Copies its input; a benchmark baseline.", nullptr);
}

#endif
