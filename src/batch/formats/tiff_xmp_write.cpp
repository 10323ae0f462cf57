// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "batch/formats/tiff_directory.h"
#include "batch/formats/tiff_xmp.h"

namespace {

// Adds an XMP packet to a classic or BigTIFF file in memory by appending the packet and a new
// first directory, then pointing the header at that directory. The header's widths and byte order
// go to the shared directory helpers, so one path serves both forms.
constexpr uint16_t TAG_XMP = 700;

}  // namespace

bool tiff_xmp_write(const std::string& tiff, const std::string& packet, std::string* out,
                    std::string* why) {
  const ByteSource source = memory_source(tiff);
  TiffHeader header;
  TiffDirectory directory;
  if (!read_first_tiff_directory(source, &header, &directory)) {
    *why = "its first image directory cannot be read";
    return false;
  }
  std::string tagged = tiff;
  // Offsets are word-aligned.
  if (tagged.size() % 2) tagged += '\0';
  const uint64_t packet_at = tagged.size();
  tagged += packet;
  if (tagged.size() % 2) tagged += '\0';
  const uint64_t directory_at = tagged.size();
  std::vector<TiffEntry> entries;
  for (const TiffEntry& entry : directory.entries)
    if (entry.tag != TAG_XMP) entries.push_back(entry);
  // A packet small enough for the value field is held there too, and packet_at is then unused.
  entries.push_back(tiff_bytes_entry(header, TAG_XMP, TIFF_TYPE_BYTE, packet, packet_at));
  tagged += tiff_directory_bytes(header, entries, directory.next);
  // Classic offsets have 4 bytes; `out` is still untouched if this fails.
  if (!header.big && tagged.size() > UINT32_MAX) {
    *why = "the TIFF would pass 4 GB";
    return false;
  }
  tagged.replace(size_t(tiff_first_directory_field(header)), size_t(header.offset_width()),
                 number_bytes(directory_at, header.offset_width(), header.order));
  *out = std::move(tagged);
  return true;
}
