// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/gimp/result.h"

#include "batch/formats/byte_source.h"

// Turns the file GIMP left in the work folder into the bytes to deliver, by reading it whole and
// rebuilding it with the input's own XMP and the record.
bool gimp_result_with_record(const BatchJob& job, const std::string& input,
                             const ResultRecord& record, std::string* bytes, Tagged* tagged,
                             std::string* why) {
  ByteSource written, original;
  if (!file_source(job.work_output, &written, why) ||
      !written.read(0, size_t(written.size), bytes)) {
    *why = "cannot read what GIMP wrote: " + *why;
    return false;
  }
  *tagged = Tagged::InFile;
  if (job.format == ImageFormat::XCF) return true;
  if (!file_source(input, &original, why)) {
    *why = "cannot read it: " + *why;
    return false;
  }
  // Built apart from *bytes, which the call still reads, and moved over only on success, so a
  // failure leaves GIMP's bytes there.
  std::string with_record;
  *tagged = result_with_record(job.format, *bytes, read_file_xmp(job.format, original), record,
                               &with_record, why);
  if (*tagged == Tagged::Failed) {
    *why = "its XMP metadata cannot be kept: " + *why;
    return false;
  }
  *bytes = std::move(with_record);
  return true;
}
