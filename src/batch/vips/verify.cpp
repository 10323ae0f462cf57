// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/vips/verify.h"

#include <vips/vips.h>

#include "batch/formats/byte_source.h"
#include "batch/formats/whole_file.h"
#include "batch/vips/image_ref.h"

namespace {

bool tiff_reads_back(const std::string& path, std::string* why) {
  ImageRef image(vips_image_new_from_file(path.c_str(), "fail_on", VIPS_FAIL_ON_WARNING, nullptr));
  double average = 0;
  // Opening the file reads little more than its header, since libvips decodes on demand; averaging
  // is what pulls every pixel through the decoder. The average itself is discarded.
  if (image.image && vips_avg(image.image, &average, nullptr) == 0) return true;
  *why = "the TIFF written does not read back: " + vips_reason();
  return false;
}

}  // namespace

bool result_is_whole(const std::string& path, ImageFormat format, std::string* why) {
  ByteSource file;
  if (!file_source(path, &file, why)) {
    *why = "cannot read the result back: " + *why;
    return false;
  }
  if (!file_structure_whole(format, file, why)) return false;
  // Formats other than TIFF pass on structure alone; a TIFF must also decode, tried only after its
  // structure passed.
  return format != ImageFormat::TIFF || tiff_reads_back(path, why);
}
