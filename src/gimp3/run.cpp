// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/run.h"

#include <libgimp/gimpui.h>

#include <string>

#include "core/settings.h"
#include "gimp3/dialog.h"
#include "gimp3/refuse.h"
#include "gimp3/render.h"
#include "shell/config_values.h"
#include "shell/display.h"
#include "shell/refusals.h"
#include "shell/stored_text.h"

namespace {

bool gtk_opens_display() { return gtk_init_check(nullptr, nullptr); }

enum class Stored { Nothing, Usable, Unusable };

// GIMP keeps the values of the last confirmed dialog on the image and in the
// profile, and loads them before the run: from the image's parasite when it
// has one, else from the profile's file. It loads only the values it finds
// over the call's own arguments: so where nothing is stored, or what is
// stored cannot be read whole, the dialog and a last-values run would start
// from those arguments, or from a mix. The run starts from the values
// stored, read as GIMP reads them (those left out at their defaults), or
// else from the defaults, as in GIMP 2.10.
Stored last_values_stored(GimpImage* image, TemperatureVals* settings) {
  const gchar* key = "GimpProcedureConfigRun-" PLUG_IN_PROC;
  gchar* parasite_name = g_strconcat(key, "-last", nullptr);
  GimpParasite* parasite = image ? gimp_image_get_parasite(image, parasite_name) : nullptr;
  g_free(parasite_name);
  std::string text;
  bool found = false;
  if (parasite) {
    guint32 size = 0;
    const auto* data = static_cast<const char*>(gimp_parasite_get_data(parasite, &size));
    text.assign(data ? data : "", data ? size : 0);
    gimp_parasite_free(parasite);
    found = true;
  } else {
    gchar* file_name = g_strconcat(key, ".last", nullptr);
    gchar* path = g_build_filename(gimp_directory(), "plug-in-settings", file_name, nullptr);
    gchar* contents = nullptr;
    gsize size = 0;
    found = g_file_test(path, G_FILE_TEST_EXISTS);
    if (found && g_file_get_contents(path, &contents, &size, nullptr)) text.assign(contents, size);
    g_free(contents);
    g_free(path);
    g_free(file_name);
  }
  if (!found) return Stored::Nothing;
  return parse_stored_text(text, settings) ? Stored::Usable : Stored::Unusable;
}

// What a last-values run or the dialog starts from.
void settle_last_values(GimpImage* image, GimpProcedureConfig* config) {
  // Left at the defaults unless what is stored is usable; what it leaves
  // out is at its default.
  TemperatureVals stored = DEFAULT_VALS;
  if (last_values_stored(image, &stored) == Stored::Unusable)
    g_printerr(
        "%s: the stored last values could not be read whole; starting from the "
        "defaults\n",
        PLUG_IN_PROC);
  set_config_settings(G_OBJECT(config), stored);
}

}  // namespace

GimpValueArray* run_temperature(GimpProcedure* procedure, GimpRunMode run_mode, GimpImage* image,
                                GimpDrawable** drawables, GimpProcedureConfig* config,
                                gpointer /*run_data*/) {
  // GLib would print debug lines on standard output, among the trace.
  g_log_writer_default_set_use_stderr(TRUE);
  if (GimpValueArray* refused = refuse_drawables(procedure, drawables, DrawableUse::Change))
    return refused;
  GimpDrawable* drawable = drawables[0];

  if (run_mode != GIMP_RUN_NONINTERACTIVE) settle_last_values(image, config);
  if (run_mode == GIMP_RUN_INTERACTIVE) {
    if (!display_available(gimp_display_name(), gtk_opens_display))
      return refuse(procedure, no_display_refusal());
    // The config holds the last confirmed values; the dialog edits it. A
    // cancelled dialog returns CANCEL so that GIMP keeps those values.
    if (!temperature_dialog(procedure, config, drawable))
      return gimp_procedure_new_return_values(procedure, GIMP_PDB_CANCEL, nullptr);
  }

  // The arguments' declared ranges keep every value GIMP hands over in range, stored
  // ones included; the check keeps that promise out of the engine's hands.
  const TemperatureVals settings = settings_from_config(G_OBJECT(config));
  if (!settings_in_range(settings)) return refuse(procedure, out_of_range_refusal());

  render_drawable(drawable, settings);
  // GIMP names a display only when it has a user interface. Without one
  // there is no display to update, and a flush would only have GIMP render
  // the whole image's projection (on a 17.9 MP photo, longer than the
  // render inside GIMP).
  const gchar* display = gimp_display_name();
  if (display && *display) gimp_displays_flush();
  return gimp_procedure_new_return_values(procedure, GIMP_PDB_SUCCESS, nullptr);
}
