// SPDX-License-Identifier: GPL-3.0-or-later
// A finished result given the input's XMP and our record: what GIMP wrote,
// and what libvips wrote where its saver cannot write the XMP itself (a
// GIF; a JPEG, whose saver drops large packets and extended XMP). Only the
// metadata changes; every byte of the image data stays.
#pragma once

#include <string>

#include "batch/formats/file_xmp.h"
#include "batch/formats/image_format.h"
#include "batch/record/result_record.h"

enum class Tagged {
  InFile,     // the input's XMP and the record are in *out
  InSidecar,  // *out holds the input's XMP as it was; the record needs a sidecar
  Failed,     // *why says why the input's XMP could not be kept
};

// The packet(s) the result's XMP must be: the input's, with the record in
// it where it can be read; a JPEG's record goes into the extended part when
// the packet cannot take it.
Tagged result_xmp(ImageFormat format, const FileXmp& input, const ResultRecord& record,
                  FileXmp* result, std::string* why);

// `file` (a result in `format`) with that XMP.
Tagged result_with_record(ImageFormat format, const std::string& file, const FileXmp& input,
                          const ResultRecord& record, std::string* out, std::string* why);
