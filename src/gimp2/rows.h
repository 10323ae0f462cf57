// SPDX-License-Identifier: GPL-3.0-or-later
// Chosen rows of a drawable's own pixels (never its shadow, where the
// preview draws), for the neutral point and the cast estimate.
#pragma once

#include <libgimp/gimp.h>

#include <vector>

// Copies columns x .. x + width - 1 of each of `rows` (ascending, inside the
// drawable) into `out`, packed in that order, width * bpp bytes a row.
// Every tile they touch is fetched once, whatever the tile cache: a tile
// request is what reading costs, and a 24 MP estimate takes 3 rows of each
// tile row.
void read_rows(GimpDrawable* drawable, int x, int width, const std::vector<int>& rows, guchar* out);
