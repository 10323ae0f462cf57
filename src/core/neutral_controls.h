// SPDX-License-Identifier: GPL-3.0-or-later
// The two procedures that find a setting instead of applying one: the
// neutral point a script names, and the automatic estimate from the image.
#pragma once

#include "core/i18n.h"

#define NEUTRAL_PROC "quorvant-temperature-neutral"
#define AUTO_PROC "quorvant-temperature-auto"

constexpr char NEUTRAL_BLURB[] =
    N_("The temperature and angle that make the pixels around a point grey");
constexpr char NEUTRAL_HELP[] =
    N_("Averages the unclipped pixels in the square of the given radius around the point (drawable "
       "coordinates), and returns the temperature (in hundredths) and angle that bring that colour "
       "nearest to grey, with the cast they leave (B - Y, R - Y, in levels). Changes nothing.");
constexpr char AUTO_BLURB[] = N_("The temperature and angle that remove the image's own cast");
constexpr char AUTO_HELP[] =
    N_("Estimates the cast of the selection bounds from its nearly grey pixels and returns the "
       "temperature (in hundredths) and angle that remove it, with the cast they leave (B - Y, "
       "R - Y, in levels). Changes nothing.");

// GIMP's own colour pickers average a 7 x 7 square by default.
constexpr int RADIUS_MIN = 0;
constexpr int RADIUS_MAX = 50;
constexpr int RADIUS_DEFAULT = 3;
// The dialogs' "Sample average" radius, as GIMP's color picker offers it
// from 1, up to the finder procedure's own limit: the dialog reads no
// square a script could not ask for. Off, the picker reads one pixel.
constexpr int SAMPLE_RADIUS_MIN = 1;
// Where GIMP 2.10 keeps the dialog's choice, beside the settings' block.
#define SAMPLE_DATA_KEY "quorvant-temperature-sample"
// GIMP 3 keeps it as the main procedure's auxiliary arguments.
#define SAMPLE_AVERAGE_NAME "sample-average"
#define SAMPLE_RADIUS_NAME "sample-radius"
// What the remaining cast can be, in levels.
constexpr double REMAINING_LIMIT = 255;

// The dialogs' picker toggle and Auto button. Neither touches the exposure.
// Their mnemonics are free beside the sliders' (T, A, E), the preview's (P)
// and the buttons' (H, R, C, O).
constexpr char PICKER_LABEL[] = N_("Pick _gray");
constexpr char PICKER_TOOLTIP[] =
    N_("Pick gray: click in the preview on something that should be neutral gray, and the "
       "temperature and angle are set to make it so");
// GIMP's own words for its color picker's options, so that its catalogues'
// translations serve; like GIMP's, without mnemonics.
constexpr char SAMPLE_AVERAGE_LABEL[] = N_("Sample average");
constexpr char SAMPLE_RADIUS_LABEL[] = N_("Radius");
constexpr char SAMPLE_AVERAGE_TOOLTIP[] =
    N_("Pick gray averages the square of this radius around the clicked point; off, it reads "
       "the one pixel");
constexpr char AUTO_LABEL[] = N_("A_uto");
constexpr char AUTO_TOOLTIP[] =
    N_("Set the temperature and angle that remove the image's own cast, estimated from its nearly "
       "gray pixels");
