// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/record/tag_result.h"

#include "batch/formats/jpeg_xmp.h"
#include "batch/formats/xmp_edit.h"
#include "batch/record/xmp_record.h"

namespace {

constexpr char NOTE_NAMESPACE[] = "http://ns.adobe.com/xmp/note/";

// The packet without the padding before its end, which is there only so
// that it can grow in place.
std::string without_padding(const std::string& packet) {
  const size_t end = packet.rfind("<?xpacket end=");
  if (end == std::string::npos) return packet;
  const size_t last = packet.find_last_not_of(" \t\r\n", end == 0 ? 0 : end - 1);
  return last == std::string::npos ? packet : packet.substr(0, last + 1) + packet.substr(end);
}

// `packet` naming `guid` as its extended part, in place of any it named.
bool with_extended_guid(const std::string& packet, const std::string& guid, std::string* out) {
  const XmpScan scan = scan_xmp(packet);
  if (!scan.readable || !scan.has_rdf) return false;
  size_t rdf_end = scan.rdf_end;
  std::string kept = xmp_without_properties(
      packet, scan,
      [](const XmpProperty& property) {
        return property.uri == NOTE_NAMESPACE && property.local == "HasExtendedXMP";
      },
      &rdf_end);
  kept.insert(rdf_end, xmp_description_start(scan) + " xmlns:xmpNote=\"" + NOTE_NAMESPACE +
                           "\" xmpNote:HasExtendedXMP=\"" + guid + "\"/>");
  *out = kept;
  return true;
}

// A JPEG whose packet cannot hold the record: the record goes into the
// extended part (a new one, or the input's), and the packet names it.
bool record_in_extended(const FileXmp& input, const ResultRecord& record, FileXmp* result,
                        std::string* why) {
  std::string packet;
  if (!xmp_with_record(input.extended, record, &result->extended, true) ||
      !xmp_without_record(input.packet, &packet) ||
      !with_extended_guid(without_padding(packet), extended_xmp_guid(result->extended),
                          &result->packet)) {
    *why = "its XMP cannot be read";
    return false;
  }
  if (result->packet.size() > jpeg_xmp_packet_capacity()) {
    *why = "its XMP packet of " + std::to_string(input.packet.size()) +
           " bytes leaves no room for the record that says it is extended";
    return false;
  }
  return true;
}

}  // namespace

Tagged result_xmp(ImageFormat format, const FileXmp& input, const ResultRecord& record,
                  FileXmp* result, std::string* why) {
  if (input.damaged) {
    *why = input.why;
    return Tagged::Failed;
  }
  *result = input;
  if (!format_holds_xmp(format)) return Tagged::InSidecar;
  if (!xmp_with_record(input.packet, record, &result->packet)) {
    // A packet we cannot read is kept as it is, and the record goes beside.
    result->packet = input.packet;
    return Tagged::InSidecar;
  }
  if (format != ImageFormat::JPEG || result->packet.size() <= jpeg_xmp_packet_capacity())
    return Tagged::InFile;
  // A JPEG's packet that has outgrown its segment: first without the
  // padding writers leave for growing in place, then with the record in the
  // extended part.
  result->packet = without_padding(result->packet);
  if (result->packet.size() <= jpeg_xmp_packet_capacity()) return Tagged::InFile;
  return record_in_extended(input, record, result, why) ? Tagged::InFile : Tagged::Failed;
}

Tagged result_with_record(ImageFormat format, const std::string& file, const FileXmp& input,
                          const ResultRecord& record, std::string* out, std::string* why) {
  FileXmp xmp;
  const Tagged tagged = result_xmp(format, input, record, &xmp, why);
  if (tagged == Tagged::Failed) return tagged;
  if (!format_holds_xmp(format)) {
    *out = file;
    return tagged;
  }
  if (!file_with_xmp(format, file, xmp, out, why)) return Tagged::Failed;
  return tagged;
}
