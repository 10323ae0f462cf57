// SPDX-License-Identifier: GPL-3.0-or-later
// The copy-only probe for GIMP 3, for the benchmarks only: the drawable's
// selection bounds read from its GeglBuffer and written to its shadow buffer
// band by band, as the GIMP 3 plug-in moves them, with no arithmetic; then
// the shadow merged. Its time is the floor the plug-in is measured against.
// The argument picks the band height: 0 the plug-in's (whole tile rows, about
// 4 MB a band), otherwise that many rows.
#include <libgimp/gimp.h>

#include <algorithm>
#include <vector>

#define PROBE_TYPE_PLUG_IN (probe_plug_in_get_type())
G_DECLARE_FINAL_TYPE(ProbePlugIn, probe_plug_in, PROBE, PLUG_IN, GimpPlugIn)

struct _ProbePlugIn {
  GimpPlugIn parent_instance;
};

G_DEFINE_TYPE(ProbePlugIn, probe_plug_in, GIMP_TYPE_PLUG_IN)

namespace {

constexpr char kProcedure[] = "quorvant-copy-probe";
constexpr gsize BAND_BYTES = gsize{4} << 20;

void copy_bands(GimpDrawable* drawable, gint rows_wanted) {
  gint x = 0, y = 0, w = 0, h = 0;
  if (!gimp_drawable_mask_intersect(drawable, &x, &y, &w, &h)) return;
  const Babl* format =
      babl_format_with_space(gimp_drawable_has_alpha(drawable) ? "R'G'B'A u8" : "R'G'B' u8",
                             gimp_drawable_get_format(drawable));
  const gsize bpp = static_cast<gsize>(babl_format_get_bytes_per_pixel(format));
  GeglBuffer* source = gimp_drawable_get_buffer(drawable);
  GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
  gint tile_height = 0;
  g_object_get(source, "tile-height", &tile_height, nullptr);
  tile_height = std::max(1, tile_height);
  const gsize row_bytes = static_cast<gsize>(w) * bpp;
  const gint tiles = static_cast<gint>(
      std::max<gsize>(1, BAND_BYTES / (row_bytes * static_cast<gsize>(tile_height))));
  const gint band_rows = std::min(h, rows_wanted > 0 ? rows_wanted : tiles * tile_height);
  std::vector<guchar> pixels(row_bytes * static_cast<gsize>(band_rows));
  for (gint row = 0; row < h;) {
    const gint top = y + row;
    const gint to_boundary = band_rows - (row == 0 ? top % tile_height : 0);
    const gint rows = std::min(h - row, std::max(1, to_boundary));
    const GeglRectangle band = {x, top, w, rows};
    gegl_buffer_get(source, &band, 1.0, format, pixels.data(), GEGL_AUTO_ROWSTRIDE,
                    GEGL_ABYSS_NONE);
    gegl_buffer_set(shadow, &band, 0, format, pixels.data(), GEGL_AUTO_ROWSTRIDE);
    row += rows;
  }
  g_object_unref(shadow);
  g_object_unref(source);
  gimp_drawable_merge_shadow(drawable, TRUE);
  gimp_drawable_update(drawable, x, y, w, h);
}

GimpValueArray* run(GimpProcedure* procedure, GimpRunMode, GimpImage*, GimpDrawable** drawables,
                    GimpProcedureConfig* config, gpointer) {
  if (!drawables || !drawables[0] || drawables[1])
    return gimp_procedure_new_return_values(procedure, GIMP_PDB_CALLING_ERROR, nullptr);
  gint rows = 0;
  g_object_get(config, "band-rows", &rows, nullptr);
  // The fixed cost of any plug-in call: start, hand over, return.
  if (rows < 0) return gimp_procedure_new_return_values(procedure, GIMP_PDB_SUCCESS, nullptr);
  // What starting GEGL costs a plug-in process: libgimp starts it on the
  // first buffer a plug-in asks for, so this call pays it in full.
  const gint64 started = g_get_monotonic_time();
  gegl_init(nullptr, nullptr);
  g_printerr("probe: gegl_init %.1f ms\n",
             static_cast<double>(g_get_monotonic_time() - started) / 1000.0);
  copy_bands(drawables[0], rows);
  // The plug-in flushes the displays after every render where GIMP has
  // them, so the floor does.
  const gchar* display = gimp_display_name();
  if (display && *display) gimp_displays_flush();
  return gimp_procedure_new_return_values(procedure, GIMP_PDB_SUCCESS, nullptr);
}

GList* query_procedures(GimpPlugIn*) { return g_list_append(nullptr, g_strdup(kProcedure)); }

GimpProcedure* create_procedure(GimpPlugIn* plug_in, const gchar* name) {
  if (g_strcmp0(name, kProcedure) != 0) return nullptr;
  GimpProcedure* procedure = gimp_image_procedure_new(
      plug_in, kProcedure, GIMP_PDB_PROC_TYPE_PLUGIN, run, nullptr, nullptr);
  gimp_procedure_set_image_types(procedure, "RGB*");
  gimp_procedure_set_sensitivity_mask(procedure, GIMP_PROCEDURE_SENSITIVE_DRAWABLE);
  gimp_procedure_set_documentation(procedure, "Copy-only transfer probe", "Benchmark floor",
                                   nullptr);
  gimp_procedure_set_attribution(procedure, "Quorvant", "Quorvant", "2026");
  gimp_procedure_add_int_argument(procedure, "band-rows", "Band rows",
                                  "0: the plug-in's bands; -1: return at once", -1, 100000, 0,
                                  G_PARAM_READWRITE);
  return procedure;
}

gboolean no_translations(GimpPlugIn*, const gchar*, gchar**, gchar**) { return FALSE; }

}  // namespace

static void probe_plug_in_class_init(ProbePlugInClass* klass) {
  GimpPlugInClass* plug_in_class = GIMP_PLUG_IN_CLASS(klass);
  plug_in_class->query_procedures = query_procedures;
  plug_in_class->create_procedure = create_procedure;
  plug_in_class->set_i18n = no_translations;
}

static void probe_plug_in_init(ProbePlugIn*) {}

GIMP_MAIN(PROBE_TYPE_PLUG_IN)
