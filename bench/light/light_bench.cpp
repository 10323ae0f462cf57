// SPDX-License-Identifier: GPL-3.0-or-later
// Auto on real photos, before and since it judges its estimate, and the
// figures its limits come from. Prints:
// - how far the casts of CIE's fluorescent lamps, and of lamps at ANSI
//   C78.377's tint tolerance, lie across the light line;
// - photos of mostly one colour: what Auto does to them (the mean colour
//   difference it makes, in levels);
// - photos lit warmer and cooler than daylight as a camera records it: the
//   share of the cast Auto leaves (its result's colour difference from the
//   unlit photo over the lit copy's);
// - the estimate's speed against one adjustment of the same 24 MP image.
// Photos missing from this machine are left out; see photos.cpp for the
// packages (mate-backgrounds, lomiri-wallpapers, plasma-workspace-wallpapers).
#include <vips/vips.h>

#include <cstdio>

#include "speed.h"
#include "tables.h"

int main(int, char** argv) {
  if (VIPS_INIT(argv[0])) return 1;
  vips_concurrency_set(1);
  print_light_line_room();
  print_one_colour_table();
  print_lit_table();
  print_speed();
  vips_shutdown();
  return 0;
}
