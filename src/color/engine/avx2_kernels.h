// SPDX-License-Identifier: GPL-3.0-or-later
// The AVX2 kernels, eight pixels at a time: tables mode (tables_avx2.cpp),
// and knife-edge settings (temperature 0, or a shift constant within a hair
// of a whole number of levels) in float and double lanes, where each lane
// either proves its bytes or is handed to the reference (knife_edge_avx2.cpp
// gives the argument). Only for processors with AVX2 (and FMA for the
// knife edges).
#pragma once

#include <cstddef>
#include <cstdint>

#include "color/engine/engine.h"

// Whether this build has them: their files need -mavx2, which only x86-64
// builds give (elsewhere they are empty).
bool avx2_kernels_built();

// Each adjusts pixel_count pixels of bpp (3 or 4) bytes like
// process_prepared: knife_edge_avx2 for settings prepared with
// vector_knife_edge (from their KnifeEdgeSetup), tables_avx2 for tables mode.
void knife_edge_avx2(const PreparedSettings& prepared, const uint8_t* src, uint8_t* dst,
                     size_t pixel_count, int bpp);
void tables_avx2(const PreparedSettings& prepared, const uint8_t* src, uint8_t* dst,
                 size_t pixel_count, int bpp);
