// SPDX-License-Identifier: GPL-3.0-or-later
// One file through libvips: load, adjustment and save in one streaming
// pipeline, into a file of our own, with the result's record.
#pragma once

#include <string>

#include "batch/record/result_record.h"
#include "batch/record/tag_result.h"
#include "batch/run/auto_setting.h"
#include "batch/vips/probe.h"
#include "batch/vips/save.h"
#include "color/engine/engine.h"

struct FileResult {
  int width = 0, height = 0;       // of the file as it was decoded
  AutoChoice chosen;               // --auto: the setting found and its words
  Tagged tagged = Tagged::InFile;  // InSidecar: the record must go beside the result
  ResultRecord record;             // what the result records
};

// Loads, adjusts and writes the result to `fd` (an empty file); false with a
// reason when the decoder, the adjustment, the input's XMP or the saver
// failed. The size is that of the file as it is decoded (it may have been
// replaced since the probe), and the pixel limit is checked on it again.
// `record` holds the settings applied and the input's identity.
//
// `prepared` is the run's engine data for 8-bit files; 16-bit and float
// files are adjusted with the precise form, at their precision.
//
// With `prepared` null (--auto) the file's own cast is estimated from the
// pixels the adjustment gets, and the setting that removes it is applied,
// with the exposure of record.settings, and recorded. A streamed file is
// decoded twice for that, the first time keeping only the rows the estimate
// looks at; a file decoded whole is decoded once into memory, estimated
// there and adjusted from there. Where Auto declines the estimate,
// result->chosen.declined says why, and nothing is written to `fd`.
bool process_with_vips(const std::string& path, const Probe& probe,
                       const PreparedSettings* prepared, const SaveOptions& options,
                       const ResultRecord& record, int fd, FileResult* result, std::string* why);
