// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/file_xmp.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "batch/run/files.h"
#include "batch/formats/gif_xmp.h"
#include "batch/record/xmp_record.h"
#include "batch/formats/tiff_xmp.h"

namespace {

constexpr char JPEG_XMP_HEADER[] = "http://ns.adobe.com/xap/1.0/";  // and its NUL
constexpr size_t JPEG_XMP_HEADER_SIZE = sizeof JPEG_XMP_HEADER;
constexpr size_t JPEG_SEGMENT_MAX = 65535;  // the length field counts itself
constexpr char PNG_SIGNATURE[] = "\x89PNG\r\n\x1a\n";
constexpr size_t PNG_SIGNATURE_SIZE = 8;
constexpr char PNG_XMP_KEYWORD[] = "XML:com.adobe.xmp";  // and its NUL

unsigned byte_at(const std::string& data, size_t at) {
  return static_cast<unsigned char>(data[at]);
}

uint32_t big_endian(const std::string& data, size_t at) {
  return uint32_t(byte_at(data, at)) << 24 | uint32_t(byte_at(data, at + 1)) << 16 |
         uint32_t(byte_at(data, at + 2)) << 8 | uint32_t(byte_at(data, at + 3));
}

std::string big_endian_bytes(uint32_t value, size_t count) {
  std::string bytes;
  for (size_t i = count; i-- > 0;) bytes += char((value >> (8 * i)) & 0xff);
  return bytes;
}

// A JPEG marker segment: where it starts (at its 0xFF) and how long it is.
struct Segment {
  size_t start = 0;
  size_t size = 0;  // marker and length field included
  unsigned marker = 0;
};

// The segment at `at`, or false when the bytes there are not one.
bool segment_at(const std::string& jpeg, size_t at, Segment* segment) {
  if (at + 4 > jpeg.size() || byte_at(jpeg, at) != 0xff) return false;
  const size_t length = byte_at(jpeg, at + 2) << 8 | byte_at(jpeg, at + 3);
  if (length < 2 || at + 2 + length > jpeg.size()) return false;
  *segment = {at, 2 + length, byte_at(jpeg, at + 1)};
  return true;
}

bool is_xmp_segment(const std::string& jpeg, const Segment& segment) {
  return segment.marker == 0xe1 && segment.size >= 4 + JPEG_XMP_HEADER_SIZE &&
         jpeg.compare(segment.start + 4, JPEG_XMP_HEADER_SIZE,
                      std::string(JPEG_XMP_HEADER, JPEG_XMP_HEADER_SIZE)) == 0;
}

bool is_jpeg(const std::string& jpeg) {
  return jpeg.size() >= 4 && byte_at(jpeg, 0) == 0xff && byte_at(jpeg, 1) == 0xd8;
}

// The segments before the first scan, where metadata is.
std::vector<Segment> header_segments(const std::string& jpeg) {
  std::vector<Segment> segments;
  Segment segment;
  for (size_t at = 2; segment_at(jpeg, at, &segment) && segment.marker != 0xda; at += segment.size)
    segments.push_back(segment);
  return segments;
}

// Where new XMP goes: after the APP0 and APP1 (Exif) segments that follow
// SOI.
size_t xmp_place(const std::vector<Segment>& segments) {
  size_t at = 2;
  for (const Segment& segment : segments) {
    if (segment.marker != 0xe0 && segment.marker != 0xe1) break;
    at = segment.start + segment.size;
  }
  return at;
}

// A PNG chunk: where it starts (at its length) and its type and data.
struct Chunk {
  size_t start = 0;
  size_t size = 0;  // length, type, data and CRC
  std::string type;
  size_t data = 0;
  size_t data_size = 0;
};

std::vector<Chunk> png_chunks(const std::string& png) {
  std::vector<Chunk> chunks;
  for (size_t at = PNG_SIGNATURE_SIZE; at + 12 <= png.size();) {
    const uint32_t length = big_endian(png, at);
    if (length > png.size() - at - 12) break;
    chunks.push_back({at, 12 + size_t(length), png.substr(at + 4, 4), at + 8, length});
    at += 12 + size_t(length);
  }
  return chunks;
}

bool is_png(const std::string& png) {
  return png.compare(0, PNG_SIGNATURE_SIZE, std::string(PNG_SIGNATURE, PNG_SIGNATURE_SIZE)) == 0;
}

// A text chunk with the XMP keyword: iTXt, where XMP belongs in a PNG, or
// tEXt and zTXt, which some writers use (libpng's users among them).
bool is_xmp_chunk(const std::string& png, const Chunk& chunk) {
  const std::string keyword(PNG_XMP_KEYWORD, sizeof PNG_XMP_KEYWORD);
  return (chunk.type == "iTXt" || chunk.type == "tEXt" || chunk.type == "zTXt") &&
         chunk.data_size >= keyword.size() && png.compare(chunk.data, keyword.size(), keyword) == 0;
}

// `size` bytes of zlib stream at `data`, inflated; false when damaged.
bool inflated(const char* data, size_t size, std::string* text) {
  z_stream stream = {};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  stream.avail_in = uInt(size);
  char buffer[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    text->append(buffer, sizeof buffer - stream.avail_out);
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}

// The packet an XMP chunk holds. After the keyword, tEXt has the text;
// zTXt a method byte, then the text compressed; iTXt a compression flag and
// method, a language tag and a translated keyword, then the text.
bool packet_of_chunk(const std::string& png, const Chunk& chunk, std::string* packet) {
  size_t at = chunk.data + sizeof PNG_XMP_KEYWORD;
  const size_t end = chunk.data + chunk.data_size;
  bool compressed = chunk.type == "zTXt";
  if (chunk.type == "zTXt") {
    at += 1;
  } else if (chunk.type == "iTXt") {
    if (at + 2 > end) return false;
    compressed = png[at] != 0;
    at += 2;
    for (int field = 0; field < 2; ++field) {
      const size_t nul = png.find('\0', at);
      if (nul == std::string::npos || nul >= end) return false;
      at = nul + 1;
    }
  }
  if (at > end) return false;
  packet->clear();
  if (compressed) return inflated(png.data() + at, end - at, packet);
  packet->assign(png, at, end - at);
  return true;
}

std::string png_xmp_chunk(const std::string& packet) {
  const std::string body = std::string("iTXt") +
                           std::string(PNG_XMP_KEYWORD, sizeof PNG_XMP_KEYWORD) +
                           std::string(4, '\0') + packet;
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  return big_endian_bytes(uint32_t(body.size() - 4), 4) + body + big_endian_bytes(uint32_t(crc), 4);
}

// `data` in place of the file at `path`, through a file beside it that is
// renamed over it only once it is whole.
bool replace_file(const std::string& path, const std::string& data) {
  const std::string beside = path + ".tagged";
  {
    std::ofstream out(beside, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    out.close();
    if (out.good() && std::rename(beside.c_str(), path.c_str()) == 0) return true;
  }
  std::remove(beside.c_str());
  return false;
}

std::string xmp_in_file(const std::string& data, ImageFormat format) {
  if (format == ImageFormat::JPEG) return xmp_in_jpeg(data);
  if (format == ImageFormat::PNG) return xmp_in_png(data);
  if (format == ImageFormat::TIFF) return xmp_in_tiff(data);
  return xmp_in_gif(data);
}

std::string file_with_xmp(const std::string& data, ImageFormat format, const std::string& packet) {
  if (format == ImageFormat::JPEG) return jpeg_with_xmp(data, packet);
  if (format == ImageFormat::PNG) return png_with_xmp(data, packet);
  if (format == ImageFormat::TIFF) return tiff_with_xmp(data, packet);
  // A GIF is given an extension of its own; one GIMP wrote is not replaced.
  return xmp_in_gif(data).empty() ? gif_with_xmp(data, packet) : "";
}

}  // namespace

std::string xmp_in_jpeg(const std::string& jpeg) {
  if (!is_jpeg(jpeg)) return "";
  for (const Segment& segment : header_segments(jpeg)) {
    if (!is_xmp_segment(jpeg, segment)) continue;
    const size_t packet = segment.start + 4 + JPEG_XMP_HEADER_SIZE;
    return jpeg.substr(packet, segment.start + segment.size - packet);
  }
  return "";
}

std::string jpeg_with_xmp(const std::string& jpeg, const std::string& packet) {
  if (!is_jpeg(jpeg) || 2 + JPEG_XMP_HEADER_SIZE + packet.size() > JPEG_SEGMENT_MAX) return "";
  const std::string segment =
      "\xff\xe1" + big_endian_bytes(uint32_t(2 + JPEG_XMP_HEADER_SIZE + packet.size()), 2) +
      std::string(JPEG_XMP_HEADER, JPEG_XMP_HEADER_SIZE) + packet;
  const std::vector<Segment> segments = header_segments(jpeg);
  for (const Segment& old : segments)
    if (is_xmp_segment(jpeg, old))
      return jpeg.substr(0, old.start) + segment + jpeg.substr(old.start + old.size);
  const size_t place = xmp_place(segments);
  return jpeg.substr(0, place) + segment + jpeg.substr(place);
}

std::string xmp_in_png(const std::string& png) {
  if (!is_png(png)) return "";
  for (const Chunk& chunk : png_chunks(png)) {
    if (!is_xmp_chunk(png, chunk)) continue;
    std::string packet;
    return packet_of_chunk(png, chunk, &packet) ? packet : "";
  }
  return "";
}

std::string png_with_xmp(const std::string& png, const std::string& packet) {
  const std::vector<Chunk> chunks = is_png(png) ? png_chunks(png) : std::vector<Chunk>();
  if (chunks.empty() || chunks[0].type != "IHDR") return "";
  std::string tagged = png.substr(0, chunks[0].start + chunks[0].size) + png_xmp_chunk(packet);
  size_t kept_from = chunks[0].start + chunks[0].size;
  for (size_t i = 1; i < chunks.size(); ++i) {
    if (!is_xmp_chunk(png, chunks[i])) continue;
    std::string theirs;
    if (!packet_of_chunk(png, chunks[i], &theirs)) return "";
    tagged += png.substr(kept_from, chunks[i].start - kept_from);
    kept_from = chunks[i].start + chunks[i].size;
  }
  return tagged + png.substr(kept_from);
}

bool tag_written_file(const std::string& path, ImageFormat format,
                      const TemperatureVals& settings) {
  if (format != ImageFormat::JPEG && format != ImageFormat::PNG && format != ImageFormat::GIF &&
      format != ImageFormat::TIFF)
    return false;
  const std::string data = read_start(path);
  std::string packet;
  if (data.empty() || !xmp_with_settings(xmp_in_file(data, format), settings, &packet))
    return false;
  const std::string tagged = file_with_xmp(data, format, packet);
  return !tagged.empty() && replace_file(path, tagged);
}
