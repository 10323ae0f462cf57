// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-ins' trace: one block of five lines per processed rectangle, read
// back from GIMP's standard output.
#pragma once

#include <regex>
#include <string>
#include <vector>

struct TraceBlock {
  int channels, x, y, w, h;
};

// One block as the plug-ins print it, written out from the fixed text.
inline std::string trace_block(int channels, int x, int y, int w, int h) {
  return "\nL315: **** Begin of temperature: **** \nL326: Channels: " + std::to_string(channels) +
         "\nL327: x:" + std::to_string(x) + ", y:" + std::to_string(y) +
         "\nL328: w:" + std::to_string(w) + ", h:" + std::to_string(h) +
         "\nL368: **** End of temperature **** \n";
}

inline std::vector<TraceBlock> trace_blocks(const std::string& output) {
  static const std::regex block(
      "\nL315: \\*\\*\\*\\* Begin of temperature: \\*\\*\\*\\* \nL326: Channels: (\\d+)\n"
      "L327: x:(-?\\d+), y:(-?\\d+)\nL328: w:(\\d+), h:(\\d+)\nL368: \\*\\*\\*\\* End of "
      "temperature \\*\\*\\*\\* \n");
  std::vector<TraceBlock> blocks;
  for (std::sregex_iterator it(output.begin(), output.end(), block), end; it != end; ++it)
    blocks.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]),
                      std::stoi((*it)[4]), std::stoi((*it)[5])});
  return blocks;
}
