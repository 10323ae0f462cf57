// SPDX-License-Identifier: GPL-3.0-or-later
// Test-only plug-in: a drawable's pixels to and from a file of raw samples
// in a babl format the script names, through libgimp's GeglBuffer calls,
// so that a script can fill and read a layer of any precision exactly.
//
//   (quorvant-test-pixels-set RUN-NONINTERACTIVE drawable "R'G'B' float" path)
//   (quorvant-test-pixels-get RUN-NONINTERACTIVE drawable "R'G'B' float" path)
//
// The whole drawable, rows top to bottom; set writes past any undo and
// leaves the image as clean as it was. Installed into test profiles only.
#include <libgimp/gimp.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

char run_mode_name[] = "run-mode";
char run_mode_blurb[] = "Run mode";
char drawable_name[] = "drawable";
char drawable_blurb[] = "The drawable";
char format_name[] = "format";
char format_blurb[] = "A babl format name, such as R'G'B'A float";
char path_name[] = "path";
char path_blurb[] = "The file of raw samples";

GimpParamDef arguments[] = {
    {GIMP_PDB_INT32, run_mode_name, run_mode_blurb},
    {GIMP_PDB_DRAWABLE, drawable_name, drawable_blurb},
    {GIMP_PDB_STRING, format_name, format_blurb},
    {GIMP_PDB_STRING, path_name, path_blurb},
};

constexpr char SET[] = "quorvant-test-pixels-set";
constexpr char GET[] = "quorvant-test-pixels-get";

void query() {
  for (const char* name : {SET, GET})
    gimp_install_procedure(name, "A drawable's pixels to or from a file", "Testing aid.",
                           "Quorvant Temperature developers", "Quorvant Temperature developers",
                           "2026", nullptr, "", GIMP_PLUGIN, G_N_ELEMENTS(arguments), 0, arguments,
                           nullptr);
}

bool move_pixels(bool set, gint32 drawable, const char* format_text, const char* path) {
  const Babl* format = babl_format(format_text);
  const GeglRectangle whole{0, 0, gimp_drawable_width(drawable), gimp_drawable_height(drawable)};
  const size_t bytes = static_cast<size_t>(whole.width) * static_cast<size_t>(whole.height) *
                       static_cast<size_t>(babl_format_get_bytes_per_pixel(format));
  GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
  bool done = true;
  if (set) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> samples{std::istreambuf_iterator<char>(in), {}};
    done = samples.size() == bytes;
    if (done) gegl_buffer_set(buffer, &whole, 0, format, samples.data(), GEGL_AUTO_ROWSTRIDE);
  } else {
    std::vector<char> samples(bytes);
    gegl_buffer_get(buffer, &whole, 1.0, format, samples.data(), GEGL_AUTO_ROWSTRIDE,
                    GEGL_ABYSS_NONE);
    std::ofstream out(path, std::ios::binary);
    done = static_cast<bool>(out.write(samples.data(), static_cast<std::streamsize>(bytes)));
  }
  g_object_unref(buffer);
  if (set) gimp_drawable_update(drawable, 0, 0, whole.width, whole.height);
  return done;
}

GimpParam values[1];

void run(const gchar* name, gint nparams, const GimpParam* params, gint* nreturn_vals,
         GimpParam** return_vals) {
  gegl_init(nullptr, nullptr);
  const bool done = nparams == G_N_ELEMENTS(arguments) &&
                    move_pixels(g_strcmp0(name, SET) == 0, params[1].data.d_drawable,
                                params[2].data.d_string, params[3].data.d_string);
  values[0].type = GIMP_PDB_STATUS;
  values[0].data.d_status = done ? GIMP_PDB_SUCCESS : GIMP_PDB_EXECUTION_ERROR;
  *nreturn_vals = 1;
  *return_vals = values;
}

}  // namespace

const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, query, run};

MAIN()
