// SPDX-License-Identifier: GPL-3.0-or-later
#include <glib.h>

#include <vector>

#include "batch/formats/byte_order.h"
#include "batch/formats/jpeg_segments.h"
#include "batch/formats/jpeg_xmp.h"
#include "batch/formats/jpeg_xmp_headers.h"

namespace {

// Replaces a JPEG's XMP in memory. jpeg_xmp_write builds the new segments, copies the file without
// those is_xmp_segment recognises, and inserts the new ones at a single place. `*out` is set only
// on success and `*why` only on failure. The extended part's GUID is computed here from its bytes,
// but the packet is written as given, so the caller must have named that GUID in it beforehand.
bool is_xmp_segment(const std::string& jpeg, const JpegSegment& segment) {
  if (segment.marker != JPEG_APP1) return false;
  const std::string data = jpeg.substr(size_t(segment.data_at()), segment.data_size());
  return data.compare(0, JPEG_XMP_HEADER_SIZE, JPEG_XMP_HEADER, JPEG_XMP_HEADER_SIZE) == 0 ||
         data.compare(0, JPEG_XMP_EXTENSION_HEADER_SIZE, JPEG_XMP_EXTENSION_HEADER,
                      JPEG_XMP_EXTENSION_HEADER_SIZE) == 0;
}

// Where XMP goes: after the APP0 and APP1 (Exif) segments that follow SOI.
size_t xmp_place(const std::vector<JpegSegment>& segments) {
  // Just past the two bytes of SOI, which is the answer when no APP0 or APP1 segment leads.
  size_t at = 2;
  for (const JpegSegment& segment : segments) {
    if (segment.marker != 0xe0 && segment.marker != JPEG_APP1) break;
    at = size_t(segment.end());
  }
  return at;
}

// The extended part cut into APP1 segments, in order.
std::string extension_segments(const std::string& extended) {
  // 65533 less a prefix of 75 leaves 65458 bytes: an extended part of 100000 becomes portions at
  // offsets 0 and 65458, and an empty one gives no segment.
  constexpr size_t PORTION = JPEG_SEGMENT_DATA_MAX - JPEG_XMP_EXTENSION_PREFIX_SIZE;
  const std::string guid = extended_xmp_guid(extended);
  std::string segments;
  for (size_t offset = 0; offset < extended.size(); offset += PORTION)
    segments += jpeg_segment_bytes(
        JPEG_APP1, std::string(JPEG_XMP_EXTENSION_HEADER, JPEG_XMP_EXTENSION_HEADER_SIZE) + guid +
                       number_bytes(extended.size(), 4, ByteOrder::Big) +
                       number_bytes(offset, 4, ByteOrder::Big) + extended.substr(offset, PORTION));
  return segments;
}

}  // namespace

size_t jpeg_xmp_packet_capacity() { return JPEG_SEGMENT_DATA_MAX - JPEG_XMP_HEADER_SIZE; }

std::string extended_xmp_guid(const std::string& extended) {
  gchar* md5 = g_compute_checksum_for_data(
      G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(extended.data()), extended.size());
  // GLib returns a newly allocated string, so it is copied here and then freed.
  std::string guid = md5;
  g_free(md5);
  for (char& c : guid) c = char(g_ascii_toupper(c));
  return guid;
}

bool jpeg_xmp_write(const std::string& jpeg, const FileXmp& xmp, std::string* out,
                    std::string* why) {
  std::vector<JpegSegment> segments;
  uint64_t scan_at = 0;
  if (!jpeg_header_segments(memory_source(jpeg), &segments, &scan_at)) {
    *why = "it is not a JPEG whose header can be read";
    return false;
  }
  if (xmp.packet.size() > jpeg_xmp_packet_capacity()) {
    *why = "its XMP packet of " + std::to_string(xmp.packet.size()) +
           " bytes does not fit in a JPEG segment";
    return false;
  }
  const std::string ours =
      jpeg_segment_bytes(JPEG_APP1,
                         std::string(JPEG_XMP_HEADER, JPEG_XMP_HEADER_SIZE) + xmp.packet) +
      extension_segments(xmp.extended);
  // Every old XMP segment goes; the new ones take the first one's place, or
  // the usual one.
  std::string kept;
  size_t place = std::string::npos, from = 0;
  for (const JpegSegment& segment : segments) {
    if (!is_xmp_segment(jpeg, segment)) continue;
    kept += jpeg.substr(from, size_t(segment.at) - from);
    // An offset in `kept`, not in `jpeg`; later removals lie behind it and do not shift it.
    if (place == std::string::npos) place = kept.size();
    from = size_t(segment.end());
  }
  kept += jpeg.substr(from);
  // xmp_place answers with an offset in `jpeg`, which holds for `kept` too because nothing was
  // removed in this case.
  if (place == std::string::npos) place = xmp_place(segments);
  *out = kept.substr(0, place) + ours + kept.substr(place);
  return true;
}
