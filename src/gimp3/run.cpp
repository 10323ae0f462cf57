#include "gimp3/run.h"

#include <string>

#include "core/controls.h"
#include "core/settings.h"
#include "core/stored_text.h"
#include "gimp3/dialog.h"
#include "gimp3/render.h"

namespace {

GimpValueArray* refuse(GimpProcedure* procedure, GimpPDBStatusType status, const char* message) {
  GError* error = g_error_new_literal(GIMP_PLUG_IN_ERROR, 0, message);
  return gimp_procedure_new_return_values(procedure, status, error);
}

// Why the drawable cannot be adjusted, or nullptr when it can. A layer group
// is refused because its pixels are made from its layers: GIMP does not
// merge a shadow buffer into it, and success would be reported for nothing.
const char* why_not(GimpDrawable* drawable) {
  if (GIMP_IS_LAYER_MASK(drawable))
    return "Color temperature works on layers; the selected drawable is a layer mask.";
  if (GIMP_IS_CHANNEL(drawable))
    return "Color temperature works on layers; the selected drawable is a channel.";
  if (gimp_item_is_group(GIMP_ITEM(drawable)))
    return "Color temperature works on single layers; the selected layer is a layer group. "
           "Select one of its layers.";
  if (gimp_drawable_is_gray(drawable))
    return "Color temperature works on RGB layers; the selected layer is grayscale. "
           "Convert the image to RGB first (Image > Mode > RGB).";
  if (gimp_drawable_is_indexed(drawable))
    return "Color temperature works on RGB layers; the selected layer is indexed. "
           "Convert the image to RGB first (Image > Mode > RGB).";
  if (!gimp_drawable_is_rgb(drawable)) return "Color temperature works on RGB layers only.";
  return nullptr;
}

int count(GimpDrawable** drawables) {
  int n = 0;
  while (drawables && drawables[n]) ++n;
  return n;
}

enum class Stored { Nothing, Usable, Unusable };

// GIMP keeps the values of the last confirmed dialog on the image and in the
// profile, and loads them before the run: from the image's parasite when it
// has one, else from the profile's file. Where neither is, the dialog and a
// last-values run would start from the call's own arguments; where what is
// stored cannot be read whole, from a mix of stored values and those. In both
// cases the run starts from the defaults, as in GIMP 2.10.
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
  // Left at the defaults unless what is stored is usable.
  TemperatureVals stored = DEFAULT_VALS;
  if (last_values_stored(image, &stored) == Stored::Unusable)
    g_printerr("%s: the stored last values could not be read whole; starting from the "
               "defaults\n",
               PLUG_IN_PROC);
  g_object_set(config, TEMPERATURE_CONTROL.name, stored.temperature, ANGLE_CONTROL.name,
               stored.angle, EXPOSURE_CONTROL.name, stored.exposure, nullptr);
}

TemperatureVals settings_of(GimpProcedureConfig* config) {
  TemperatureVals settings = DEFAULT_VALS;
  g_object_get(config, TEMPERATURE_CONTROL.name, &settings.temperature, ANGLE_CONTROL.name,
               &settings.angle, EXPOSURE_CONTROL.name, &settings.exposure, nullptr);
  return settings;
}

}  // namespace

GimpValueArray* run_temperature(GimpProcedure* procedure, GimpRunMode run_mode, GimpImage* image,
                                GimpDrawable** drawables, GimpProcedureConfig* config,
                                gpointer /*run_data*/) {
  const int n = count(drawables);
  if (n != 1) {
    return refuse(procedure, GIMP_PDB_CALLING_ERROR,
                  n == 0 ? "Color temperature needs a drawable to work on, and none was given."
                         : "Color temperature works on one drawable at a time; select just one.");
  }
  GimpDrawable* drawable = drawables[0];
  if (const char* why = why_not(drawable)) return refuse(procedure, GIMP_PDB_EXECUTION_ERROR, why);

  if (run_mode != GIMP_RUN_NONINTERACTIVE) settle_last_values(image, config);
  if (run_mode == GIMP_RUN_INTERACTIVE) {
    if (!display_available())
      return refuse(procedure, GIMP_PDB_EXECUTION_ERROR,
                    "Color temperature needs a display for its dialog; "
                    "run it non-interactively instead.");
    // The config holds the last confirmed values; the dialog edits it. A
    // cancelled dialog returns CANCEL so that GIMP keeps those values.
    if (!temperature_dialog(procedure, config, drawable))
      return gimp_procedure_new_return_values(procedure, GIMP_PDB_CANCEL, nullptr);
  }

  // The arguments' declared ranges keep every value GIMP hands over in range, stored
  // ones included; the check keeps that promise out of the engine's hands.
  const TemperatureVals settings = settings_of(config);
  if (!settings_in_range(settings))
    return refuse(procedure, GIMP_PDB_CALLING_ERROR,
                  "Color temperature got settings outside their ranges.");

  render_drawable(drawable, settings);
  gimp_displays_flush();
  return gimp_procedure_new_return_values(procedure, GIMP_PDB_SUCCESS, nullptr);
}
