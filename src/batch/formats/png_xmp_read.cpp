// SPDX-License-Identifier: GPL-3.0-or-later
#include <zlib.h>

#include "batch/formats/png_chunks.h"
#include "batch/formats/png_xmp.h"
#include "batch/formats/png_xmp_chunk.h"

namespace {

// A compressed packet that inflates past this is not XMP but a bomb.
constexpr size_t LARGEST_PACKET = size_t{64} << 20;

// The zlib stream from `from` to the end of `data`, inflated; false when
// damaged or too large.
bool inflated(const std::string& data, size_t from, std::string* text) {
  z_stream stream = {};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + from));
  stream.avail_in = uInt(data.size() - from);
  char buffer[16384];
  int status = Z_OK;
  while (status == Z_OK && text->size() <= LARGEST_PACKET) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    text->append(buffer, sizeof buffer - stream.avail_out);
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END;
}

}  // namespace

bool is_png_xmp_chunk(const std::string& type, const std::string& data_start) {
  const std::string keyword(PNG_XMP_KEYWORD, sizeof PNG_XMP_KEYWORD);
  return (type == "iTXt" || type == "tEXt" || type == "zTXt") &&
         data_start.compare(0, keyword.size(), keyword) == 0;
}

// After the keyword, tEXt has the text; zTXt a method byte, then the text
// compressed; iTXt a compression flag and method, a language tag and a
// translated keyword, then the text.
bool png_xmp_chunk_packet(const std::string& type, const std::string& data, std::string* packet) {
  size_t at = sizeof PNG_XMP_KEYWORD;
  bool compressed = type == "zTXt";
  if (type == "zTXt") {
    at += 1;
  } else if (type == "iTXt") {
    if (at + 2 > data.size()) return false;
    compressed = data[at] != 0;
    at += 2;
    for (int field = 0; field < 2; ++field) {
      const size_t nul = data.find('\0', at);
      if (nul == std::string::npos) return false;
      at = nul + 1;
    }
  }
  if (at > data.size()) return false;
  packet->clear();
  if (compressed) return inflated(data, at, packet);
  packet->assign(data, at, std::string::npos);
  return true;
}

FileXmp png_xmp_read(const ByteSource& png) {
  FileXmp xmp;
  const size_t keyword_size = sizeof PNG_XMP_KEYWORD;
  walk_png_chunks(png, false, [&](const PngChunk& chunk) {
    std::string start, data;
    if (chunk.length < keyword_size || !png.read(chunk.data_at(), keyword_size, &start) ||
        !is_png_xmp_chunk(chunk.type, start))
      return true;
    if (!png.read(chunk.data_at(), chunk.length, &data) ||
        !png_xmp_chunk_packet(chunk.type, data, &xmp.packet)) {
      xmp.packet.clear();
      xmp.damaged = true;
      xmp.why = "its XMP chunk cannot be read (" + chunk.type + ")";
    }
    return false;
  });
  return xmp;
}
