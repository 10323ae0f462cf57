// SPDX-License-Identifier: GPL-3.0-or-later
// The Script-Fu program one GIMP session runs for a whole batch.
//
// File names never appear in it: every input is reached through a numbered
// link in a private work folder, so no name can change what the script does.
#pragma once

#include <string>
#include <vector>

#include "batch/formats/image_format.h"
#include "batch/formats/source_coding.h"
#include "batch/record/result_record.h"
#include "core/settings.h"

struct BatchJob {
  std::string work_input;   // link to the input, in the work folder
  std::string work_output;  // where GIMP writes the result, in the work folder
  ImageFormat format;
  SourceCoding coding;    // how the input was compressed: the result is too
  ContentIdentity input;  // which input it is, for an XCF result's record
};

// True for paths made only of letters, digits and / . _ - (what the work
// folder's paths are built from), the only text the script ever quotes.
bool safe_for_script(const std::string& path);

// The script for GIMP 2.10 (gimp_major 2) or GIMP 3's Script-Fu (3): for job
// i it writes work_dir/status-i holding "ok WIDTH HEIGHT TYPE" (TYPE: rgb,
// gray or indexed, as loaded) or "fail STAGE" (missing, auto-missing, open,
// convert, locked, auto, adjust or save), and work_dir/ready first.
// Every layer is adjusted, those inside layer groups too; a file with a
// layer whose pixels are locked fails as "locked", and none is adjusted.
//
// `automatic` (--auto): each file gets the setting quorvant-temperature-auto
// finds for it, after the conversion to RGB, instead of `settings`' temperature
// and angle; one setting for all its layers, found on the single layer or on
// what the layers show together. Its status then goes on with "HUNDREDTHS
// ANGLE REMAINING-U REMAINING-V", and an XCF's parasite holds that setting;
// where quorvant-temperature-auto fails (as it does when it declines a
// cast), the status is "fail auto" followed by GIMP's words for it.
//
// `light` (--light, whose setting `settings` holds): an XCF's record names
// it too.
std::string batch_script(const std::string& work_dir, const std::vector<BatchJob>& jobs,
                         const TemperatureVals& settings, int jpeg_quality, int gimp_major = 2,
                         bool automatic = false, const RecordedLight& light = {});
