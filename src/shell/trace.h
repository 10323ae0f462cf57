// SPDX-License-Identifier: GPL-3.0-or-later
// The trace both GIMP plug-ins print on standard output around each
// rectangle they adjust: five lines, the first preceded by an empty one.
//
// Fixed output. Scripts and the batch command's GIMP path read it, so the
// text and the numbers after "L" are part of it: they are not line numbers
// of any source and never change with the code.
#pragma once

#include <string>

constexpr int TRACE_BEGIN_NUMBER = 315;
constexpr int TRACE_CHANNELS_NUMBER = 326;
constexpr int TRACE_POSITION_NUMBER = 327;
constexpr int TRACE_SIZE_NUMBER = 328;
constexpr int TRACE_END_NUMBER = 368;

// The four lines before the pixel work: begin, channels, position, size.
std::string trace_begin(int channels, int x, int y, int width, int height);
// The line after it.
std::string trace_end();

// Prints them on standard output.
void print_trace_begin(int channels, int x, int y, int width, int height);
void print_trace_end();

// True for a line of the trace ("L315: ..." and the like), without its
// newline.
bool is_trace_line(const std::string& line);
