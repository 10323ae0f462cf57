// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/source_coding.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

uint32_t le32(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

// RIFF: "RIFF" size "WEBP", then chunks (four letters, a little-endian size,
// the data padded to an even length). The image is a "VP8 " (lossy) or a
// "VP8L" (lossless) chunk, after a "VP8X" header and others in an extended
// file.
bool webp_is_lossless(const unsigned char* bytes, size_t size) {
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WEBP", 4) != 0)
    return false;
  for (size_t at = 12; at + 8 <= size;) {
    if (std::memcmp(bytes + at, "VP8L", 4) == 0) return true;
    if (std::memcmp(bytes + at, "VP8 ", 4) == 0) return false;
    const uint64_t length = le32(bytes + at + 4);
    at += 8 + length + (length & 1);
  }
  return false;
}

// An unsigned number of `width` bytes in the file's byte order.
uint64_t read_uint(const unsigned char* bytes, int width, bool big_endian) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) value = value << 8 | bytes[big_endian ? i : width - 1 - i];
  return value;
}

// A TIFF's header: byte order, classic or BigTIFF, where the first
// directory is. False when it is not a TIFF header.
struct TiffHeader {
  bool big_endian = false;
  bool big_tiff = false;
  uint64_t directory_at = 0;
  int count_width() const { return big_tiff ? 8 : 2; }
  int entry_size() const { return big_tiff ? 20 : 12; }
};

bool tiff_header(const unsigned char* bytes, size_t size, TiffHeader* header) {
  if (size < 16) return false;
  header->big_endian = bytes[0] == 'M' && bytes[1] == 'M';
  if (!header->big_endian && !(bytes[0] == 'I' && bytes[1] == 'I')) return false;
  const uint64_t version = read_uint(bytes + 2, 2, header->big_endian);
  header->big_tiff = version == 43;
  if (version != 42 && !header->big_tiff) return false;
  header->directory_at = header->big_tiff ? read_uint(bytes + 8, 8, header->big_endian)
                                          : read_uint(bytes + 4, 4, header->big_endian);
  return true;
}

// The Compression (259) and Predictor (317) tags of a directory whose bytes
// (its entry count, then its entries) are `directory`.
void tiff_tags(const TiffHeader& header, const unsigned char* directory, size_t size,
               SourceCoding* coding) {
  if (size < size_t(header.count_width())) return;
  const uint64_t count = read_uint(directory, header.count_width(), header.big_endian);
  int predictor = 1;
  for (uint64_t i = 0; i < count; ++i) {
    const size_t entry = size_t(header.count_width()) + size_t(i) * size_t(header.entry_size());
    if (entry + size_t(header.entry_size()) > size) break;
    const uint64_t tag = read_uint(directory + entry, 2, header.big_endian);
    const uint64_t type = read_uint(directory + entry + 2, 2, header.big_endian);
    // A SHORT (3) or LONG (4) value, held in the entry itself.
    const unsigned char* value_at = directory + entry + (header.big_tiff ? 12 : 8);
    const int value = int(read_uint(value_at, type == 3 ? 2 : 4, header.big_endian));
    if (tag == 259) coding->tiff_compression_tag = value;
    if (tag == 317) predictor = value;
  }
  coding->tiff_horizontal_predictor = predictor == 2;
}

}  // namespace

TiffCompression tiff_compression_kind(int tag) {
  switch (tag) {
    case 1:
      return TiffCompression::None;
    case 5:
      return TiffCompression::Lzw;
    case 8:
    case 32946:
      return TiffCompression::Deflate;
    case 32773:
      return TiffCompression::PackBits;
    case 7:
      return TiffCompression::Jpeg;
    case 50000:
      return TiffCompression::Zstd;
    case 50001:
      return TiffCompression::Webp;
    case 34712:
      return TiffCompression::Jp2k;
    default:
      return TiffCompression::Other;
  }
}

SourceCoding source_coding_of(ImageFormat format, const unsigned char* bytes, size_t size) {
  SourceCoding coding;
  if (format == ImageFormat::WEBP) coding.webp_lossless = webp_is_lossless(bytes, size);
  TiffHeader header;
  if (format == ImageFormat::TIFF && tiff_header(bytes, size, &header) &&
      header.directory_at < size)
    tiff_tags(header, bytes + header.directory_at, size - size_t(header.directory_at), &coding);
  return coding;
}

SourceCoding read_source_coding(ImageFormat format, const std::string& path) {
  if (format != ImageFormat::WEBP && format != ImageFormat::TIFF) return {};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  std::vector<unsigned char> head(1 << 16);
  head.resize(std::fread(head.data(), 1, head.size(), file));
  SourceCoding coding = source_coding_of(format, head.data(), head.size());
  // libtiff writes the first directory after the pixels, often far in.
  TiffHeader header;
  if (format == ImageFormat::TIFF && tiff_header(head.data(), head.size(), &header) &&
      header.directory_at >= head.size() &&
      std::fseek(file, long(header.directory_at), SEEK_SET) == 0) {
    std::vector<unsigned char> directory(1 << 16);
    directory.resize(std::fread(directory.data(), 1, directory.size(), file));
    tiff_tags(header, directory.data(), directory.size(), &coding);
  }
  std::fclose(file);
  return coding;
}

std::string tiff_compression_name(int tag) {
  switch (tiff_compression_kind(tag)) {
    case TiffCompression::None:
      return "no";
    case TiffCompression::Lzw:
      return "LZW";
    case TiffCompression::Deflate:
      return "deflate";
    case TiffCompression::PackBits:
      return "PackBits";
    case TiffCompression::Jpeg:
      return "JPEG";
    case TiffCompression::Zstd:
      return "Zstandard";
    case TiffCompression::Webp:
      return "WebP";
    case TiffCompression::Jp2k:
      return "JPEG 2000";
    case TiffCompression::Other:
      break;
  }
  if (tag == 2 || tag == 3 || tag == 4) return "CCITT fax";
  if (tag == 6) return "old-style JPEG";
  return "type " + std::to_string(tag);
}
