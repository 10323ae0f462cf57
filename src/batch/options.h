// Command-line options of quorvant-temperature-batch, checked before GIMP
// is started.
#pragma once

#include <string>
#include <vector>

#include "core/settings.h"

struct BatchOptions {
  TemperatureVals settings = DEFAULT_VALS;
  bool temperature_given = false;
  std::string output_dir;  // empty: next to each input
  std::string suffix;      // added before the extension
  bool in_place = false;
  int jpeg_quality = 90;  // 1 .. 100
  bool verbose = false;   // show GIMP's own messages
  bool help = false;
  bool version = false;
  std::vector<std::string> inputs;
};

// Fills *options from argv; on a mistake returns false with a message that
// says what is wrong and, for a number, which range is allowed.
bool parse_batch_options(int argc, const char* const* argv, BatchOptions* options,
                         std::string* error);

// The --help text.
std::string batch_usage(const std::string& program);

constexpr char DEFAULT_SUFFIX[] = "-temperature";
