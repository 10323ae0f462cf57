// SPDX-License-Identifier: GPL-3.0-or-later
// quorvant-temperature-neutral and quorvant-temperature-auto as GIMP 2.10
// registers them: the setting that makes a point grey, or that removes the
// selection bounds' own cast, returned to the script; nothing is changed.
// Auto fails with the reason where the cast is none a light gives.
#pragma once

#include <libgimp/gimp.h>

#include "color/neutral.h"
#include "gimp2/refuse.h"

// Called from query: both procedures, with no menu entry.
void register_finders();

// Installs a procedure that returns a setting as the finders do: run mode,
// image and drawable, then `own_arguments`; the four values below.
void install_finder(const char* name, const char* blurb, const char* help,
                    const GimpParamDef* own_arguments, int own_count);

struct FinderResult {
  Outcome outcome;
  NeutralSetting setting;  // when the outcome is a success
};
FinderResult run_neutral(gint nparams, const GimpParam* params);
FinderResult run_auto(gint nparams, const GimpParam* params);

// The four values after the status: temperature, angle, remaining-u and
// remaining-v.
constexpr int FINDER_RETURN_COUNT = 4;
void fill_finder_values(const NeutralSetting& setting, GimpParam* values);
