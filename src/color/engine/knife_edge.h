// Knife-edge settings (temperature 0, or a shift constant within a hair of a
// whole number of levels) on AVX2, eight pixels at a time in float and
// double lanes. Each lane either proves its bytes or is handed to the
// reference; see knife_edge_avx2.cpp for the argument.
#pragma once

#include <cstddef>
#include <cstdint>

#include "color/engine/engine.h"

// Whether the settings suit the vector kernel: certified mode, and every
// shift constant at a knife edge lies within 2^-40 of its whole number.
// False where the build or the processor has no AVX2.
bool knife_edge_vector_suits(const PreparedSettings& prepared);

// Adjusts pixel_count pixels of bpp (3 or 4) bytes like process_prepared;
// only for settings that knife_edge_vector_suits.
void knife_edge_avx2(const PreparedSettings& prepared, const uint8_t* src, uint8_t* dst,
                     size_t pixel_count, int bpp);
