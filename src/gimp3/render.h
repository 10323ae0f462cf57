// SPDX-License-Identifier: GPL-3.0-or-later
// The GIMP 3 side of the colour code: the drawable's pixels through
// GeglBuffer, in bands, into the engine and back. Shared by the final render
// and the preview.
#pragma once

#include <libgimp/gimp.h>

#include <functional>

#include "core/settings.h"

// What the model works on: 8-bit perceptual R'G'B' or R'G'B'A in the
// drawable's own colour space. GEGL converts any other precision (16- or
// 32-bit, linear or perceptual) to it on reading and back on writing.
const Babl* model_format(GimpDrawable* drawable);

// Receives one adjusted band: its rectangle and its rows of pixels, packed.
using BandSink = std::function<void(const GeglRectangle& band, const guchar* pixels)>;

// Reads the rectangle from source in bands of whole tile rows, adjusts each
// and hands it to sink, printing the five trace lines of the rectangle.
// Memory stays at three bands whatever the rectangle's size; the pixel
// work runs on the worker pool, overlapped with the transfer.
void process_rectangle(GeglBuffer* source, const Babl* format, const TemperatureVals& settings,
                       const GeglRectangle& rect, const BandSink& sink, bool show_progress);

// Adjusts the selection bounds of the drawable as one undo step: inside
// GIMP through its copy of the operation where that gives the same bytes,
// else here, through a shadow buffer that GIMP merges.
void render_drawable(GimpDrawable* drawable, const TemperatureVals& settings);
