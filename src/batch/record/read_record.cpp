// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/record/read_record.h"

#include "batch/formats/byte_source.h"
#include "batch/formats/file_xmp.h"
#include "batch/formats/image_format.h"
#include "batch/record/sidecar.h"
#include "batch/record/xcf_record.h"
#include "batch/record/xmp_record.h"

// Tries the places in turn and stops at the first record found. An XCF or XMP without one is no
// failure: the search goes on to the sidecar.
bool earlier_record(const std::string& path, ResultRecord* record) {
  ByteSource file;
  std::string why;
  if (!file_source(path, &file, &why)) return false;
  const std::string head = source_start(file, 16);
  const ImageFormat format =
      detect_format(reinterpret_cast<const unsigned char*>(head.data()), head.size());
  if (format == ImageFormat::XCF && xcf_record(file, record)) return true;
  if (format_holds_xmp(format)) {
    const FileXmp xmp = read_file_xmp(format, file);
    // The extended part is searched only when the main packet holds no record.
    if (record_in_xmp(xmp.packet, record) || record_in_xmp(xmp.extended, record)) return true;
  }
  return sidecar_record(path, record);
}
