// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/tiff_directory.h"
#include "batch/formats/tiff_xmp.h"

namespace {

constexpr uint16_t TAG_XMP = 700;

}  // namespace

FileXmp tiff_xmp_read(const ByteSource& tiff) {
  FileXmp xmp;
  TiffHeader header;
  TiffDirectory directory;
  if (!read_first_tiff_directory(tiff, &header, &directory)) return xmp;
  const TiffEntry* entry = find_tiff_entry(directory, TAG_XMP);
  if (!entry) return xmp;
  // XMLPacket is BYTE or UNDEFINED; a packet can be no larger than its file.
  if ((entry->type != TIFF_TYPE_BYTE && entry->type != TIFF_TYPE_UNDEFINED) ||
      !tiff_entry_data(tiff, header, *entry, tiff.size, &xmp.packet)) {
    xmp.damaged = true;
    xmp.why = "its XMP tag points outside the file";
  }
  return xmp;
}
