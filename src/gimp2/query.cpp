// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/query.h"

#include <libgimp/gimp.h>

#include <cstring>

#include "core/controls.h"
#include "gimp2/args.h"
#include "gimp2/catalogues.h"
#include "gimp2/help.h"
#include "gimp2/light_procedure.h"
#include "gimp2/neutral.h"

namespace {

// GimpParamDef wants writable strings; these copies live as long as the
// process and are only read by GIMP.
template <size_t N>
gchar* writable(char (&buffer)[N], const char* text) {
  std::strncpy(buffer, text, N - 1);
  return buffer;
}

char names[ARGUMENT_COUNT][32];
char blurbs[ARGUMENT_COUNT][80];

GimpParamDef argument(int index, GimpPDBArgType type, const char* name, const char* blurb) {
  return {type, writable(names[index], name), writable(blurbs[index], blurb)};
}

}  // namespace

void query() {
  // GIMP translates the texts registered here with the domain, so they go
  // in as the English message ids.
  register_catalogues();
  const GimpParamDef arguments[ARGUMENT_COUNT] = {
      argument(ARG_RUN_MODE, GIMP_PDB_INT32, "run-mode", RUN_MODE_BLURB),
      argument(ARG_IMAGE, GIMP_PDB_IMAGE, "image", IMAGE_BLURB),
      argument(ARG_DRAWABLE, GIMP_PDB_DRAWABLE, "drawable", DRAWABLE_BLURB),
      argument(ARG_TEMPERATURE, GIMP_PDB_FLOAT, TEMPERATURE_CONTROL.name,
               TEMPERATURE_CONTROL.blurb),
      argument(ARG_ANGLE, GIMP_PDB_INT32, ANGLE_CONTROL.name, ANGLE_CONTROL.blurb),
      argument(ARG_EXPOSURE, GIMP_PDB_INT32, EXPOSURE_CONTROL.name, EXPOSURE_CONTROL.blurb),
  };
  gimp_install_procedure(PLUG_IN_PROC, PROCEDURE_BLURB, PROCEDURE_HELP, PROCEDURE_AUTHOR,
                         PROCEDURE_COPYRIGHT, PROCEDURE_DATE, MENU_LABEL, IMAGE_TYPES, GIMP_PLUGIN,
                         ARGUMENT_COUNT, 0, arguments, nullptr);
  gimp_plugin_menu_register(PLUG_IN_PROC, MENU_PATH);
  register_finders();
  register_light_procedure();
  register_help_pages();
}
