// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include "batch/formats/byte_order.h"
#include "batch/formats/webp_chunks.h"
#include "batch/formats/webp_xmp.h"

namespace {

// Rebuilds a WebP in memory with the given XMP packet as its last chunk. An extended file keeps
// its VP8X header with the XMP flag added; a simple one gets a new header, its canvas and alpha
// taken from the image's bitstream. Later chunks are copied in order without old XMP ones, and the
// RIFF size comes from the finished body.
constexpr unsigned char VP8X_XMP = 0x04;
constexpr unsigned char VP8X_ALPHA = 0x10;

// The canvas and alpha of a simple file's image, from its bitstream's
// header: a VP8L's 14-bit width and height less one and its alpha bit, or a
// VP8 key frame's 14-bit width and height after its start code.
bool image_header(const std::string& fourcc, const std::string& data, uint32_t* width,
                  uint32_t* height, bool* alpha) {
  if (fourcc == "VP8L") {
    if (data.size() < 5 || static_cast<unsigned char>(data[0]) != 0x2f) return false;
    // Width is in bits 0 to 13, height in 14 to 27 and alpha in bit 28; a stored 639 means 640
    // pixels.
    const uint64_t bits = number_at(data, 1, 4, ByteOrder::Little);
    *width = uint32_t(bits & 0x3fff) + 1;
    *height = uint32_t((bits >> 14) & 0x3fff) + 1;
    *alpha = (bits >> 28) & 1;
    return true;
  }
  // The start code follows a 3-byte frame tag. The mask below drops the top two bits of each size
  // field, which hold scaling.
  if (data.size() < 10 || data.compare(3, 3, "\x9d\x01\x2a") != 0) return false;
  *width = uint32_t(number_at(data, 6, 2, ByteOrder::Little) & 0x3fff);
  *height = uint32_t(number_at(data, 8, 2, ByteOrder::Little) & 0x3fff);
  *alpha = false;
  // A zero size would wrap around in vp8x_data's subtraction.
  return *width > 0 && *height > 0;
}

std::string vp8x_data(unsigned char flags, uint32_t width, uint32_t height) {
  // Ten bytes: flags, three zeros, then each size less one in 3 bytes, so 640 becomes 7F 02 00.
  return std::string(1, char(flags)) + std::string(3, '\0') +
         number_bytes(width - 1, 3, ByteOrder::Little) +
         number_bytes(height - 1, 3, ByteOrder::Little);
}

}  // namespace

bool webp_xmp_write(const std::string& webp, const std::string& packet, std::string* out,
                    std::string* why) {
  std::vector<RiffChunk> chunks;
  if (!webp_chunks(memory_source(webp), &chunks)) {
    *why = "its WebP chunks cannot be read";
    return false;
  }
  const auto data_of = [&](const RiffChunk& chunk) {
    return webp.substr(size_t(chunk.data_at()), chunk.size);
  };
  std::string body;
  if (chunks[0].fourcc == "VP8X") {
    std::string header = data_of(chunks[0]);
    if (header.size() < 10) {
      *why = "its VP8X header is cut short";
      return false;
    }
    // The OR keeps the flags already set for other features.
    header[0] = char(static_cast<unsigned char>(header[0]) | VP8X_XMP);
    body = riff_chunk_bytes("VP8X", header);
  } else {
    uint32_t width = 0, height = 0;
    bool alpha = false;
    if ((chunks[0].fourcc != "VP8L" && chunks[0].fourcc != "VP8 ") ||
        !image_header(chunks[0].fourcc, data_of(chunks[0]), &width, &height, &alpha)) {
      *why = "its image's header cannot be read";
      return false;
    }
    body = riff_chunk_bytes("VP8X", vp8x_data(VP8X_XMP | (alpha ? VP8X_ALPHA : 0), width, height));
    body += riff_chunk_bytes(chunks[0].fourcc, data_of(chunks[0]));
  }
  // Chunk 0 was written by either branch above.
  for (size_t i = 1; i < chunks.size(); ++i)
    if (chunks[i].fourcc != "XMP ") body += riff_chunk_bytes(chunks[i].fourcc, data_of(chunks[i]));
  body += riff_chunk_bytes("XMP ", packet);
  // The RIFF size counts the four letters "WEBP" but not the 8 bytes before them.
  if (body.size() + 4 > UINT32_MAX) {
    *why = "the WebP would pass 4 GB";
    return false;
  }
  *out = "RIFF" + number_bytes(body.size() + 4, 4, ByteOrder::Little) + "WEBP" + body;
  return true;
}
