// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/trace.h"

#include <cstdio>

std::string trace_begin(int channels, int x, int y, int width, int height) {
  // The fixed text and seven numbers of up to 11 characters come to well under 256 bytes, so
  // nothing is cut.
  char text[256];
  std::snprintf(text, sizeof text,
                "\nL%i: **** Begin of temperature: **** \n"
                "L%i: Channels: %i\n"
                "L%i: x:%i, y:%i\n"
                "L%i: w:%i, h:%i\n",
                TRACE_BEGIN_NUMBER, TRACE_CHANNELS_NUMBER, channels, TRACE_POSITION_NUMBER, x, y,
                TRACE_SIZE_NUMBER, width, height);
  return text;
}

std::string trace_end() {
  char text[64];
  std::snprintf(text, sizeof text, "L%i: **** End of temperature **** \n", TRACE_END_NUMBER);
  return text;
}

// fputs adds no newline of its own, so the output is exactly the text trace_begin built.
void print_trace_begin(int channels, int x, int y, int width, int height) {
  std::fputs(trace_begin(channels, x, y, width, height).c_str(), stdout);
}

void print_trace_end() { std::fputs(trace_end().c_str(), stdout); }

bool is_trace_line(const std::string& line) {
  for (const int number : {TRACE_BEGIN_NUMBER, TRACE_CHANNELS_NUMBER, TRACE_POSITION_NUMBER,
                           TRACE_SIZE_NUMBER, TRACE_END_NUMBER}) {
    // The colon and space belong to the prefix, so "L3150: " is not taken for L315. The empty line
    // before the trace matches no prefix and gives false.
    const std::string prefix = "L" + std::to_string(number) + ": ";
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}
