// SPDX-License-Identifier: GPL-3.0-or-later
// What every shell shows of the procedure and its three settings: names,
// labels, blurbs, slider steps and digits, beside the ranges and defaults of
// settings.h. The GIMP 2.10 and GIMP 3 plug-ins and the GEGL operation all
// read these, so a label or a step changes in one place.
#pragma once

#include "core/i18n.h"
#include "core/settings.h"

// The label, plain label and blurb are message ids: the shells show them
// through _().
struct SettingControl {
  const char* name;         // argument and property name
  const char* label;        // dialog label, with its mnemonic
  const char* plain_label;  // the same without mnemonic or colon (GEGL's generated UI)
  const char* blurb;        // the argument's description
  double lower;
  double upper;
  double default_value;
  double step;  // slider step and page
  double page;
  int digits;  // digits the spin button shows
};

constexpr SettingControl TEMPERATURE_CONTROL = {"temperature",
                                                N_("_Temperature:"),
                                                N_("Temperature"),
                                                N_("Color temperature [-1 ..1]"),
                                                TEMPERATURE_MIN,
                                                TEMPERATURE_MAX,
                                                TEMPERATURE_DEFAULT,
                                                0.01,
                                                0.1,
                                                2};
constexpr SettingControl ANGLE_CONTROL = {"angle",       N_("_Angle:"),
                                          N_("Angle"),   N_("YUV angle [1 .. 89]"),
                                          ANGLE_MIN,     ANGLE_MAX,
                                          ANGLE_DEFAULT, 1.0,
                                          5.0,           0};
constexpr SettingControl EXPOSURE_CONTROL = {"exposure",
                                             N_("_Exposure Compensation:"),
                                             N_("Exposure Compensation"),
                                             N_("Exposure compensation [-50 .. 50]"),
                                             EXPOSURE_MIN,
                                             EXPOSURE_MAX,
                                             EXPOSURE_DEFAULT,
                                             1.0,
                                             10.0,
                                             0};

// The procedure as the plug-ins register it.
constexpr char PROCEDURE_BLURB[] = N_("Color temperature");
constexpr char PROCEDURE_HELP[] = N_("Color temperature.");
constexpr char PROCEDURE_AUTHOR[] =
    "Quorvant Temperature developers (contact: the project's issue tracker)";
constexpr char PROCEDURE_COPYRIGHT[] = "Quorvant Temperature developers";
constexpr char PROCEDURE_DATE[] = "2011";
constexpr char MENU_LABEL[] = N_("_Color temperature...");
constexpr char MENU_PATH[] = "<Image>/Colors";
constexpr char IMAGE_TYPES[] = "RGB*";
constexpr char DIALOG_TITLE[] = N_("Temperature");
constexpr char PROGRESS_TEXT[] = N_("Color temperature");

// GIMP 3 only: the procedure's blurb, which GIMP 3 shows as the tooltip of
// its menu entry, and its help text. GIMP's own tooltips are one short
// phrase beginning with a verb; beside GIMP's Color Temperature ("Change
// the color temperature of the image") and our layer filter, this one says
// what sets it apart. GIMP 2.10 keeps PROCEDURE_BLURB and PROCEDURE_HELP
// above as they are.
constexpr char GIMP3_PROCEDURE_BLURB[] =
    N_("Warm or cool the image and correct its exposure, in a dialog with a live preview");
constexpr char GIMP3_PROCEDURE_HELP[] =
    N_("Shifts the two color differences of every pixel along an angle (1 to 89 degrees "
       "between the blue-yellow and red-cyan axes) by the temperature (-1 cools, 1 warms) "
       "and adds the exposure (-50 to 50 levels) to the luma. The result is written into "
       "the layer as one undo step, through the selection mask. The same adjustment as a "
       "filter that stays editable on the layer is Colors > Color temperature as layer "
       "filter (the GEGL operation quorvant:temperature).");

// The run-mode, image and drawable arguments of the GIMP 2.10 registration.
constexpr char RUN_MODE_BLURB[] =
    N_("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1) }");
constexpr char IMAGE_BLURB[] = N_("(unused)");
constexpr char DRAWABLE_BLURB[] = N_("Drawable to draw on");

// Help: the plug-in's own pages, registered as a help domain of this name.
// GIMP looks the help id up in the gimp-help.xml index beside the pages.
constexpr char HELP_DOMAIN[] = "org.quorvant.temperature";
constexpr char HELP_ID[] = PLUG_IN_PROC;
