// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/light_procedure.h"

#include <string>

#include "core/light_controls.h"
#include "core/settings.h"
#include "gimp2/args.h"
#include "shell/light_choice.h"

namespace {

// GimpParamDef wants writable strings; these copies live as long as the
// process and are only read by GIMP.
std::string kelvin_name = ORIGINAL_KELVIN.name, kelvin_blurb = ORIGINAL_KELVIN.blurb;
std::string intended_name = INTENDED_KELVIN.name, intended_blurb = INTENDED_KELVIN.blurb;

}  // namespace

void register_light_procedure() {
  // GIMP 2.10's arguments have no defaults: the blurbs say that 0 is
  // daylight, the intended temperature a script leaves as it is.
  const GimpParamDef temperatures[] = {
      {GIMP_PDB_FLOAT, kelvin_name.data(), kelvin_blurb.data()},
      {GIMP_PDB_FLOAT, intended_name.data(), intended_blurb.data()},
  };
  install_finder(LIGHT_PROC, LIGHT_BLURB, LIGHT_HELP, temperatures,
                 LIGHT_ARGUMENT_COUNT - LIGHT_ARG_KELVIN);
}

FinderResult run_light(gint nparams, const GimpParam* params) {
  LightRequest request{};
  FinderResult result{{check_light_arguments(nparams, params, &request), {}}, {}};
  if (result.outcome.status != GIMP_PDB_SUCCESS) return result;
  if (!light_kelvin_valid(request.kelvin) || !light_kelvin_valid(request.intended)) {
    result.outcome = outcome_of(kelvin_refusal());
    return result;
  }
  // The drawable is not read, but refused as the finders refuse theirs: a
  // script gets the same answer for the same layer from all three.
  result.outcome = drawable_outcome(request.drawable_id, DrawableUse::Read);
  if (result.outcome.status != GIMP_PDB_SUCCESS) return result;
  result.setting = light_outcome(request.kelvin, request.intended, ANGLE_DEFAULT).setting;
  return result;
}
