// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the batch command's format readers and writers on any
// bytes. Byte 0 picks the format (JPEG, PNG, TIFF, GIF, WebP, XCF); the
// rest is the file. Every reader must stop at the end of the bytes it is
// given, and what a writer makes must read back: a file given a packet (a
// JPEG an extended part too) yields that packet, and a packet given a
// record yields that record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "batch/formats/byte_source.h"
#include "batch/formats/file_xmp.h"
#include "batch/formats/jpeg_xmp.h"
#include "batch/formats/source_coding.h"
#include "batch/formats/whole_file.h"
#include "batch/formats/xcf_parasites.h"
#include "batch/formats/xmp_scan.h"
#include "batch/record/tag_result.h"
#include "batch/record/xcf_record.h"
#include "batch/record/xmp_record.h"

namespace {

const ImageFormat FORMATS[] = {ImageFormat::JPEG, ImageFormat::PNG,  ImageFormat::TIFF,
                               ImageFormat::GIF,  ImageFormat::WEBP, ImageFormat::XCF};

void require(bool holds) {
  if (!holds) std::abort();
}

ResultRecord a_record() {
  ResultRecord record;
  record.settings = {-0.25, 61, 4};
  record.input.size = 12345;
  record.input.sha256 = std::string(64, 'a');
  return record;
}

// A packet, given a record, reads back as that record; taken out, it has none.
void check_packet(const std::string& packet) {
  scan_xmp(packet);
  ResultRecord read;
  record_in_xmp(packet, &read);
  const ResultRecord record = a_record();
  std::string with, without;
  if (xmp_with_record(packet, record, &with)) {
    require(record_in_xmp(with, &read));
    require(same_settings(read.settings, record.settings) &&
            same_content(read.input, record.input));
  }
  if (xmp_without_record(packet, &without)) require(!record_in_xmp(without, &read));
}

// A file given a packet (and a JPEG an extended part) reads back with it.
void check_writer(ImageFormat format, const std::string& file) {
  FileXmp xmp;
  if (format == ImageFormat::JPEG) xmp.extended = std::string(70000, 'e');
  const std::string guid = xmp.extended.empty() ? "" : extended_xmp_guid(xmp.extended);
  xmp.packet =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
      "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" xmpNote:HasExtendedXMP=\"" +
      guid + "\"/></rdf:RDF></x:xmpmeta>";
  std::string out, why;
  if (!file_with_xmp(format, file, xmp, &out, &why)) return;
  const FileXmp back = read_file_xmp(format, memory_source(out));
  require(back.packet == xmp.packet && back.extended == xmp.extended && !back.damaged);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const ImageFormat format = FORMATS[data[0] % (sizeof FORMATS / sizeof FORMATS[0])];
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  const ByteSource source = memory_source(file);
  std::string why, parasite;
  const FileXmp xmp = read_file_xmp(format, source);
  source_coding_of(format, source);
  file_structure_whole(format, source, &why);
  xcf_image_parasite(source, XCF_SETTINGS_PARASITE, 4096, &parasite);
  ResultRecord record;
  xcf_record(source, &record);
  FileXmp tagged;
  result_xmp(format, xmp, a_record(), &tagged, &why);
  check_packet(file);
  check_packet(xmp.packet);
  check_writer(format, file);
  return 0;
}
