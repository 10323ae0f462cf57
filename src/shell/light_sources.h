// SPDX-License-Identifier: GPL-3.0-or-later
// The usual light sources and their colour temperatures, for the dialogs'
// Light choice. The names are marked for translation and shown with _();
// where GIMP's Color Temperature lists a source, the words are GIMP's (its
// list reads "1,850 K – Candle flame, sunset/sunrise", "3,300 K –
// Incandescent lamps" and so on: a translation can take GIMP's words).
#pragma once

#include "color/light.h"
#include "core/i18n.h"

struct LightSource {
  const char* name;  // N_(): translate where shown
  double kelvin;     // DAYLIGHT for daylight itself (D65)
};

// From warm to cool. Where the values come from:
// - candle flame, 1850 K; studio lamps, 3200 K; electronic flash, 5500 K;
//   overcast daylight, 6500 K: GIMP's own list of common colour
//   temperatures (its Color Temperature dialog);
// - tungsten, 2856 K: CIE standard illuminant A, which CIE 15 defines as
//   typical domestic tungsten-filament light;
// - warm white fluorescent, 3000 K, and cool white fluorescent, 4230 K: the
//   correlated colour temperatures of CIE illuminants F12 (a tri-band warm
//   white, GIMP's list gives the same 3000 K) and F2 (the classic cool
//   white), CIE 15;
// - shade, 7500 K: CIE's north-sky daylight D75 (GIMP lists it too);
// - sunset and sunrise, 2500 K, and blue sky, 12000 K: the middle of the
//   ranges photographers' kelvin charts give (2000 to 3000 K for the sun
//   low on the horizon, 10000 K and more for a clear blue sky; GIMP's list
//   puts sunset with the candle flame, at 1850 K); no standard defines them.
// - daylight: sRGB's white D65, the camera's own daylight setting, which
//   gives no cast.
inline constexpr LightSource LIGHT_SOURCES[] = {
    {N_("Candle flame"), 1850},
    {N_("Sunset/sunrise"), 2500},
    {N_("Tungsten (incandescent lamps)"), 2856},
    {N_("Soft (or warm) white compact fluorescent lamps"), 3000},
    {N_("Halogen and studio lamps"), 3200},
    {N_("Cool white fluorescent lamps"), 4230},
    {N_("Electronic flash"), 5500},
    {N_("Daylight, overcast"), 6500},
    {N_("Daylight (D65)"), DAYLIGHT},  // D65 lies at 6504 K
    {N_("Shade"), 7500},
    {N_("Blue sky"), 12000},
};
