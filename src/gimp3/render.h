// SPDX-License-Identifier: GPL-3.0-or-later
// The GIMP 3 side of the colour code: the drawable's pixels through
// GeglBuffer, in bands, into the engine and back. Shared by the final render
// and the preview.
#pragma once

#include <libgimp/gimp.h>

#include <functional>

#include "core/settings.h"
#include "gegl/working_format.h"

// What the model works on for the drawable, as the operation chooses for a
// source in the drawable's format (gegl/working_format.h): 8-bit R'G'B'(A)
// for 8-bit non-linear and perceptual drawables, 16-bit R'G'B'(A) for 16-bit
// non-linear and perceptual ones, R'G'B'(A) float for every other
// precision, in the drawable's own colour space. GEGL converts on reading
// and back to the drawable's precision on writing.
WorkingFormat working_format_of(GimpDrawable* drawable);

// 8-bit R'G'B'(A) in the drawable's colour space: what the picker and Auto
// read, whatever the drawable's precision (GEGL converts), and what the
// preview draws.
const Babl* eight_bit_format(GimpDrawable* drawable);

// Receives one adjusted band: its rectangle and its rows of pixels, packed.
using BandSink = std::function<void(const GeglRectangle& band, const guchar* pixels)>;

// Reads the rectangle from source in bands of whole tile rows, in the
// working format, adjusts each and hands it to sink (in that format),
// printing the five trace lines of the rectangle.
// Memory stays at three bands whatever the rectangle's size; the pixel
// work runs on the worker pool, overlapped with the transfer.
void process_rectangle(GeglBuffer* source, const WorkingFormat& working,
                       const TemperatureVals& settings, const GeglRectangle& rect,
                       const BandSink& sink, bool show_progress);

// Adjusts the selection bounds of the drawable as one undo step: inside
// GIMP through its copy of the operation where that gives the same bytes,
// else here, through a shadow buffer that GIMP merges.
void render_drawable(GimpDrawable* drawable, const TemperatureVals& settings);
