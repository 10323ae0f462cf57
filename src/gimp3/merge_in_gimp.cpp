// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/merge_in_gimp.h"

#include <cstdlib>
#include <cstring>

#include "shell/operation.h"

namespace {

bool transfer_forced() {
  const char* value = std::getenv("QUORVANT_TEMPERATURE_TRANSFER");
  return value && *value && std::strcmp(value, "0") != 0;
}

// A new filter of GIMP's operation on the drawable, not yet applied; none
// when GIMP has no such operation. GIMP would show the failed call to the
// user as an error: this plug-in handles it (by transferring instead).
GimpDrawableFilter* new_filter(GimpDrawable* drawable, const char* undo_label) {
  GimpPlugIn* plug_in = gimp_get_plug_in();
  const GimpPDBErrorHandler handler = gimp_plug_in_get_pdb_error_handler(plug_in);
  gimp_plug_in_set_pdb_error_handler(plug_in, GIMP_PDB_ERROR_HANDLER_PLUGIN);
  GimpDrawableFilter* filter = gimp_drawable_filter_new(drawable, OPERATION_NAME, undo_label);
  gimp_plug_in_set_pdb_error_handler(plug_in, handler);
  return filter;
}

const char* temperature_blurb(GimpDrawableFilterConfig* config) {
  GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(config), "temperature");
  return pspec && G_PARAM_SPEC_VALUE_TYPE(pspec) == G_TYPE_DOUBLE ? g_param_spec_get_blurb(pspec)
                                                                  : nullptr;
}

}  // namespace

const char* merge_outcome_text(MergeOutcome outcome) {
  switch (outcome) {
    case MergeOutcome::Merged:
      return "merged inside GIMP";
    case MergeOutcome::Forced:
      return "transferred: QUORVANT_TEMPERATURE_TRANSFER is set";
    case MergeOutcome::NotExact:
      return "transferred: the operation would round this temperature";
    case MergeOutcome::Missing:
      return "transferred: GIMP has no " OPERATION_NAME " operation";
    case MergeOutcome::OtherRelease:
      return "transferred: GIMP's " OPERATION_NAME " is not release " QUORVANT_OPERATION_RELEASE;
  }
  return "";
}

MergeOutcome merge_in_gimp(GimpDrawable* drawable, const TemperatureVals& settings,
                           const char* undo_label) {
  if (transfer_forced()) return MergeOutcome::Forced;
  if (!operation_takes_exactly(settings.temperature)) return MergeOutcome::NotExact;
  // GIMP's merge hands the operation the drawable's own format, so the
  // operation works in the format the transfer path reads
  // (gegl/working_format.h), at every precision.
  GimpDrawableFilter* filter = new_filter(drawable, undo_label);
  if (!filter) return MergeOutcome::Missing;
  GimpDrawableFilterConfig* config = gimp_drawable_filter_get_config(filter);
  if (!is_this_release(temperature_blurb(config))) {
    // Never applied, so deleting it leaves no undo step and no filter.
    gimp_drawable_filter_delete(filter);
    return MergeOutcome::OtherRelease;
  }
  // A new filter replaces at full opacity, through the selection: what
  // merging a shadow buffer does.
  g_object_set(config, "temperature", settings.temperature, "angle", settings.angle, "exposure",
               settings.exposure, nullptr);
  gimp_drawable_merge_filter(drawable, filter);
  return MergeOutcome::Merged;
}
