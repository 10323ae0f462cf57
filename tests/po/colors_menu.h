// SPDX-License-Identifier: GPL-3.0-or-later
// GIMP's own entries in the top of its Colors menu, beside which ours sit:
// the same in GIMP 2.10 (menus/image-menu.xml) and every GIMP 3
// (menus/image-menu.ui), as GIMP's catalogues hold them. The entries inside
// its submenus (Auto, Components, ...) take no key of this level.
#pragma once

struct MenuEntry {
  const char* domain;   // GIMP's text domain without its 20/30 ("gimp", "gimp-std-plug-ins")
  const char* context;  // msgctxt, or "" for none
  const char* id;       // the English label, mnemonic included
};

constexpr MenuEntry GIMP_COLORS_MENU[] = {
    {"gimp", "filters-action", "Color _Balance..."},
    {"gimp", "filters-action", "Color T_emperature..."},
    {"gimp", "filters-action", "Hue-_Chroma..."},
    {"gimp", "filters-action", "Hue-_Saturation..."},
    {"gimp", "filters-action", "Sat_uration..."},
    {"gimp", "filters-action", "E_xposure..."},
    {"gimp", "filters-action", "S_hadows-Highlights..."},
    {"gimp", "filters-action", "B_rightness-Contrast..."},
    {"gimp", "filters-action", "_Levels..."},
    {"gimp", "filters-action", "_Curves..."},
    {"gimp", "filters-action", "In_vert"},
    {"gimp", "filters-action", "L_inear Invert"},
    {"gimp", "filters-action", "_Value Invert"},
    {"gimp", "image-action", "_Auto"},
    {"gimp", "image-action", "C_omponents"},
    {"gimp", "image-action", "D_esaturate"},
    {"gimp", "image-action", "_Map"},
    {"gimp", "image-action", "_Tone Mapping"},
    {"gimp", "image-action", "I_nfo"},
    {"gimp", "filters-action", "_Threshold..."},
    {"gimp", "filters-action", "Colori_ze..."},
    {"gimp", "filters-action", "_Posterize..."},
    {"gimp", "filters-action", "Color to _Alpha..."},
    {"gimp", "filters-action", "Dithe_r..."},
    {"gimp", "filters-action", "RGB _Clip..."},
    // Plug-ins GIMP bundles that register in <Image>/Colors itself.
    {"gimp-std-plug-ins", "", "_Hot..."},
};
