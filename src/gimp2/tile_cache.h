// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's tile cache. The band loop references every tile itself, once
// for reading and once for writing, and wants each written tile sent to GIMP
// as soon as it is released, on the thread and at the moment the loop
// chooses: a cache holds tiles back and then flushes them in a burst, and
// measured 10-20 % slower than none at all (bench/gimp_end_to_end.sh).
#pragma once

constexpr unsigned long TILE_CACHE_TILES = 0;
