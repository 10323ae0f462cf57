/*
 * Registers the plug-in's procedure through the GIMP 2 interface, with its arguments described in
 * static tables, and then gives it a menu entry.
 */
#include "plugin/query.h"

#include <libgimp/gimp.h>

#include "core/settings.h"
#include "plugin/args.h"

namespace {

// GimpParamDef wants writable strings.
char run_mode_name[] = "run-mode";
char run_mode_blurb[] = "The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1) }";
char image_name[] = "image";
char image_blurb[] = "(unused)";
char drawable_name[] = "drawable";
char drawable_blurb[] = "Drawable to draw on";
char temperature_name[] = "temperature";
// A GimpParamDef holds only a type, a name and a description, so the ranges in these texts inform
// callers but enforce nothing.
char temperature_blurb[] = "Color temperature [-1 ..1]";
char angle_name[] = "angle";
char angle_blurb[] = "YUV angle [1 .. 89]";
char exposure_name[] = "exposure";
char exposure_blurb[] = "Exposure compensation [-50 .. 50]";

// Callers pass arguments by position, so the order here is part of the procedure's interface.
GimpParamDef arguments[ARGUMENT_COUNT] = {
    {GIMP_PDB_INT32, run_mode_name, run_mode_blurb},
    {GIMP_PDB_IMAGE, image_name, image_blurb},
    {GIMP_PDB_DRAWABLE, drawable_name, drawable_blurb},
    {GIMP_PDB_FLOAT, temperature_name, temperature_blurb},
    {GIMP_PDB_INT32, angle_name, angle_blurb},
    {GIMP_PDB_INT32, exposure_name, exposure_blurb},
};

constexpr char AUTHOR[] = "Quorvant Temperature developers (contact: the project's issue tracker)";
constexpr char COPYRIGHT[] = "Quorvant Temperature developers";

}  // namespace

void query() {
  // "RGB*" accepts RGB images with or without alpha. The 0 and the final nullptr declare no return
  // values.
  gimp_install_procedure(PLUG_IN_PROC, "Color temperature", "Color temperature.", AUTHOR, COPYRIGHT,
                         "2011", "_Color temperature...", "RGB*", GIMP_PLUGIN, ARGUMENT_COUNT, 0,
                         arguments, nullptr);
  // Must follow the installation, since the menu entry refers to the procedure by name.
  gimp_plugin_menu_register(PLUG_IN_PROC, "<Image>/Colors");
}
