// SPDX-License-Identifier: GPL-3.0-or-later
#include <map>
#include <vector>

#include "batch/formats/byte_order.h"
#include "batch/formats/jpeg_segments.h"
#include "batch/formats/jpeg_xmp.h"
#include "batch/formats/jpeg_xmp_headers.h"
#include "batch/formats/xmp_scan.h"

namespace {

// Gathers a JPEG's XMP from its APP1 segments. jpeg_xmp_read makes one pass, keeping the first
// packet and filing each extended portion by GUID and offset. Only afterwards does named_guid say
// which set belongs to the packet, and reassembled joins it, so portions may come in any order or
// before the packet. Sets under other GUIDs are ignored.
bool headed(const std::string& data, const char* header, size_t size) {
  return data.compare(0, size, header, size) == 0;
}

constexpr char NOTE_NAMESPACE[] = "http://ns.adobe.com/xmp/note/";

// The GUID the packet names as its extended part's (xmpNote:HasExtendedXMP,
// whatever its prefix), or "".
std::string named_guid(const std::string& packet) {
  const std::string guid = xmp_property_value(scan_xmp(packet), NOTE_NAMESPACE, "HasExtendedXMP");
  return guid.size() == JPEG_XMP_GUID_SIZE ? guid : "";
}

struct Portions {
  uint64_t full_length = 0;
  std::map<uint64_t, std::string> by_offset;
  bool consistent = true;
};

// The portions laid end to end; false when they leave a gap or overlap.
bool reassembled(const Portions& portions, std::string* extended) {
  extended->clear();
  for (const auto& [offset, portion] : portions.by_offset) {
    // The map yields offsets in ascending order, so each must equal the bytes joined so far: after
    // 100 bytes at 0 the next must be 100, as 90 would overlap and 120 leave a gap.
    if (offset != extended->size()) return false;
    *extended += portion;
  }
  return portions.consistent && extended->size() == portions.full_length;
}

}  // namespace

FileXmp jpeg_xmp_read(const ByteSource& jpeg) {
  FileXmp xmp;
  std::vector<JpegSegment> segments;
  uint64_t scan_at = 0;
  if (!jpeg_header_segments(jpeg, &segments, &scan_at)) return xmp;
  std::map<std::string, Portions> extensions;  // by GUID
  bool packet_found = false;
  for (const JpegSegment& segment : segments) {
    std::string data;
    if (segment.marker != JPEG_APP1 || !jpeg.read(segment.data_at(), segment.data_size(), &data))
      continue;
    if (!packet_found && headed(data, JPEG_XMP_HEADER, JPEG_XMP_HEADER_SIZE)) {
      xmp.packet = data.substr(JPEG_XMP_HEADER_SIZE);
      packet_found = true;
    } else if (headed(data, JPEG_XMP_EXTENSION_HEADER, JPEG_XMP_EXTENSION_HEADER_SIZE) &&
               data.size() >= JPEG_XMP_EXTENSION_PREFIX_SIZE) {
      const std::string guid = data.substr(JPEG_XMP_EXTENSION_HEADER_SIZE, JPEG_XMP_GUID_SIZE);
      const size_t numbers = JPEG_XMP_EXTENSION_HEADER_SIZE + JPEG_XMP_GUID_SIZE;
      const uint64_t full = number_at(data, numbers, 4, ByteOrder::Big);
      const uint64_t offset = number_at(data, numbers + 4, 4, ByteOrder::Big);
      Portions& portions = extensions[guid];
      // The first portion sets the full length; a later one that differs spoils the whole set,
      // whatever follows.
      if (!portions.by_offset.empty() && portions.full_length != full) portions.consistent = false;
      portions.full_length = full;
      // A repeated offset replaces the portion filed there before.
      portions.by_offset[offset] = data.substr(JPEG_XMP_EXTENSION_PREFIX_SIZE);
    }
  }
  const std::string guid = named_guid(xmp.packet);
  if (guid.empty()) return xmp;
  const auto found = extensions.find(guid);
  if (found == extensions.end() || !reassembled(found->second, &xmp.extended)) {
    // reassembled may have joined some portions before it failed, so the partial text is dropped;
    // the packet is kept.
    xmp.extended.clear();
    xmp.damaged = true;
    xmp.why = "its extended XMP is missing or incomplete";
  }
  return xmp;
}
