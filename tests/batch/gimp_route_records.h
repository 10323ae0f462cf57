// SPDX-License-Identifier: GPL-3.0-or-later
// What the GIMP route keeps of a file's metadata and records of its own
// work, shared by the GIMP 2.10 and GIMP 3 tests: inputs in every format
// GIMP writes (JPEG, PNG and TIFF carrying XMP that ExifTool wrote, a
// lossless WebP, a BMP), adjusted through GIMP and then the same command
// again, which must find every result done.
#pragma once

#include <string>
#include <vector>

#include "batch_support.h"

struct RecordsRun {
  std::string folder;  // the inputs and, beside them, their results
  CommandRun first, again;
};

// The XMP value the inputs carry, which their results must keep.
constexpr char KEPT_DESCRIPTION[] = "kept from the input by the GIMP route";

// Makes the inputs in `folder` and runs the command on them twice, the
// second time on every file the folder then holds but for sidecars, as a
// glob over it would give them.
RecordsRun run_records_through_gimp(const std::string& folder, const std::vector<std::string>& env);

// What is wrong: results missing, the input's XMP lost, no record, a second
// run that did not skip everything; none when all is as it must be.
std::vector<std::string> records_faults(const RecordsRun& run);

// What is wrong with a run on locked.xcf (a layer with its pixels locked)
// and group.xcf into `folder`: the first must fail alone, with the reason.
std::vector<std::string> locked_faults(int exit_status, const std::string& output,
                                       const std::string& folder);

// A 16-bit PNG ramp of 4096 steps through GIMP (--via-gimp): what is wrong
// with its result (not 16-bit, or fewer than 90 % of its levels kept).
std::vector<std::string> high_bit_faults(const std::string& folder,
                                         const std::vector<std::string>& env);

// The precision an XCF's header names (GIMP's precision value, from XCF
// version 4 on), or -1.
int xcf_precision(const std::string& path);
