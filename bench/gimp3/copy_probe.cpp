// A GIMP 3 plug-in for benchmarks only: the same GeglBuffer transfer as the
// plug-in (bands of tile rows in R'G'B'(A) u8 of the drawable's space, into
// the shadow buffer, merged as one undo step) with no arithmetic, so that
// the plug-in's render can be set against the floor of its transfer. It
// also reports what starting GEGL costs in a plug-in process.
#include <libgimp/gimp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#define PROBE_TYPE_PLUG_IN (probe_plug_in_get_type())
G_DECLARE_FINAL_TYPE(ProbePlugIn, probe_plug_in, PROBE, PLUG_IN, GimpPlugIn)

struct _ProbePlugIn {
  // GObject casts an instance straight to its parent type, so the parent struct has to stay the
  // first member.
  GimpPlugIn parent_instance;
};

// Generates probe_plug_in_get_type and expects the class_init and init functions defined near the
// end under exactly these names.
G_DEFINE_TYPE(ProbePlugIn, probe_plug_in, GIMP_TYPE_PLUG_IN)

namespace {

constexpr char PROBE_PROC[] = "quorvant-copy-probe";
// 4194304 bytes, the target size of one band; a single tile row larger than this is still moved
// whole.
constexpr gsize BAND_BYTES = gsize{4} << 20;

double milliseconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

GimpValueArray* run_probe(GimpProcedure* procedure, GimpRunMode, GimpImage*,
                          GimpDrawable** drawables, GimpProcedureConfig*, gpointer) {
  const auto started = std::chrono::steady_clock::now();
  gegl_init(nullptr, nullptr);  // libgimp may have done it already; then it costs nothing
  std::fprintf(stderr, "probe: gegl_init %.1f ms\n", milliseconds_since(started));

  GimpDrawable* drawable = drawables[0];
  GeglRectangle rect = {0, 0, 0, 0};
  gimp_drawable_mask_intersect(drawable, &rect.x, &rect.y, &rect.width, &rect.height);
  // Taking the space from the drawable's own format keeps the copy from converting between colour
  // spaces; only the encoding and sample type can differ.
  const Babl* format = babl_format_with_space(
      gimp_drawable_has_alpha(drawable) ? "R'G'B'A u8" : "R'G'B' u8",
      gimp_drawable_get_format(drawable));
  const int bpp = babl_format_get_bytes_per_pixel(format);
  GeglBuffer* source = gimp_drawable_get_buffer(drawable);
  GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
  gint tile_height = 64;
  g_object_get(source, "tile-height", &tile_height, nullptr);
  const gsize row_bytes = static_cast<gsize>(rect.width) * static_cast<gsize>(bpp);
  // Whole tile rows that fit in BAND_BYTES, at least one. At 6000 RGB pixels a row and 64-row
  // tiles, a tile row is 1152000 bytes, so three fit and a band has 192 rows.
  const gint band_rows = std::min(
      rect.height,
      tile_height * static_cast<gint>(std::max<gsize>(1, BAND_BYTES / (row_bytes * tile_height))));
  // One buffer serves every band, since no band has more than band_rows rows.
  auto* pixels = static_cast<guchar*>(g_malloc_n(row_bytes, static_cast<gsize>(band_rows)));
  const auto transfer = std::chrono::steady_clock::now();
  for (gint row = 0; row < rect.height;) {
    const gint top = rect.y + row;
    // The first band is shortened so that later ones start on a tile boundary. With top 100,
    // 64-row tiles and 192-row bands it takes 192 - 36 = 156 rows and ends at 256. The lower limit
    // of 1 keeps the loop advancing when the offset exceeds band_rows.
    const gint rows = std::min(rect.height - row,
                               std::max(1, band_rows - (row == 0 ? top % tile_height : 0)));
    const GeglRectangle band = {rect.x, top, rect.width, rows};
    gegl_buffer_get(source, &band, 1.0, format, pixels, GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    gegl_buffer_set(shadow, &band, 0, format, pixels, GEGL_AUTO_ROWSTRIDE);
    row += rows;
  }
  g_free(pixels);
  // Both references belong to this function. They go before the merge so that writes still cached
  // in this process reach GIMP first.
  g_object_unref(shadow);
  g_object_unref(source);
  gimp_drawable_merge_shadow(drawable, TRUE);
  gimp_drawable_update(drawable, rect.x, rect.y, rect.width, rect.height);
  // Covers the merge and update as well as the copying, but not gegl_init or fetching the buffers.
  std::fprintf(stderr, "probe: transfer %.1f ms\n", milliseconds_since(transfer));
  return gimp_procedure_new_return_values(procedure, GIMP_PDB_SUCCESS, nullptr);
}

// The caller frees the list and its strings, hence the copy of the constant.
GList* query_procedures(GimpPlugIn*) { return g_list_append(nullptr, g_strdup(PROBE_PROC)); }

GimpProcedure* create_procedure(GimpPlugIn* plug_in, const gchar* name) {
  if (g_strcmp0(name, PROBE_PROC) != 0) return nullptr;
  GimpProcedure* procedure = gimp_image_procedure_new(plug_in, PROBE_PROC,
                                                      GIMP_PDB_PROC_TYPE_PLUGIN, run_probe,
                                                      nullptr, nullptr);
  // Matches run_probe, which handles RGB with or without alpha and nothing else.
  gimp_procedure_set_image_types(procedure, "RGB*");
  gimp_procedure_set_sensitivity_mask(procedure, GIMP_PROCEDURE_SENSITIVE_DRAWABLE);
  gimp_procedure_set_documentation(procedure, "Copy-only transfer probe", "Benchmarks only.",
                                   PROBE_PROC);
  gimp_procedure_set_attribution(procedure, "Quorvant Temperature developers",
                                 "Quorvant Temperature developers", "2026");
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
