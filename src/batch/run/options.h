// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line options of quorvant-temperature-batch, checked before any
// file is touched.
#pragma once

#include <string>
#include <vector>

#include "batch/record/result_record.h"
#include "core/settings.h"

constexpr double DEFAULT_MAX_MEGAPIXELS = 500;

struct BatchOptions {
  TemperatureVals settings = DEFAULT_VALS;
  bool temperature_given = false;
  bool angle_given = false;
  bool automatic = false;  // --auto: each file's own temperature and angle, from its cast
  // --light: the temperature and angle that remove the light's cast, in
  // `settings` once the options are read, the same for every file.
  RecordedLight light;
  std::string output_dir;  // empty: next to each input
  std::string suffix;      // added before the extension
  bool in_place = false;
  bool overwrite = false;                          // replace existing files that are not inputs
  bool via_gimp = false;                           // every file through a GIMP session
  int jpeg_quality = 90;                           // 1 .. 100
  double max_megapixels = DEFAULT_MAX_MEGAPIXELS;  // refused above, before decoding
  int jobs = 0;                                    // files at once; 0: one per core
  double max_memory_mb = 0;  // what files decoded whole may hold at once; 0: half the memory
  bool verbose = false;      // show the decoders' and GIMP's own messages
  bool again = false;        // adjust inputs that are results of an earlier run too
  bool recursive = false;    // walk the folders given, keeping their structure under -o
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
