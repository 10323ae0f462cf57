// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/png_chunks.h"

#include <zlib.h>

#include <algorithm>

#include "batch/formats/byte_order.h"

namespace {

// The CRC covers the type and the data.
bool crc_matches(const ByteSource& png, const PngChunk& chunk, const std::string& head) {
  // `head` is the chunk's first 8 bytes; its 4 length bytes are skipped.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.data() + 4), 4);
  std::string piece;
  // Pieces of 65536 bytes bound the memory used, whatever length the chunk claims; 100000 bytes
  // take two reads, the second of 34464.
  constexpr uint64_t PIECE = uint64_t{1} << 16;
  for (uint64_t done = 0; done < chunk.length;) {
    const size_t size = size_t(std::min<uint64_t>(PIECE, chunk.length - done));
    if (!png.read(chunk.data_at() + done, size, &piece)) return false;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), uInt(size));
    done += size;
  }
  std::string stored;
  return png.read(chunk.data_at() + chunk.length, 4, &stored) &&
         number_at(stored, 0, 4, ByteOrder::Big) == uint32_t(crc);
}

}  // namespace

PngWalk walk_png_chunks(const ByteSource& png, bool check_crc,
                        const std::function<bool(const PngChunk&)>& visit) {
  std::string head;
  if (!png.read(0, PNG_SIGNATURE_SIZE, &head) ||
      head.compare(0, PNG_SIGNATURE_SIZE, PNG_SIGNATURE, PNG_SIGNATURE_SIZE) != 0)
    return PngWalk::Damaged;
  // Running out of bytes before IEND ends the loop and counts as damage.
  for (uint64_t at = PNG_SIGNATURE_SIZE; png.read(at, 8, &head);) {
    PngChunk chunk;
    chunk.at = at;
    chunk.length = uint32_t(number_at(head, 0, 4, ByteOrder::Big));
    chunk.type = head.substr(4, 4);
    // The length is at most 2^31 - 1, and the chunk must lie inside the file.
    if (chunk.length > 0x7fffffffu || chunk.end() > png.size) return PngWalk::Damaged;
    if (check_crc && !crc_matches(png, chunk, head)) return PngWalk::Damaged;
    // The visitor sees IEND as well, and if it returns false there the result is Stopped, not
    // Whole.
    if (!visit(chunk)) return PngWalk::Stopped;
    if (chunk.type == "IEND") return PngWalk::Whole;
    // Past the data and the 12 bytes of length, type and CRC, so even an empty chunk moves the
    // walk forward.
    at = chunk.end();
  }
  return PngWalk::Damaged;
}

std::string png_chunk_bytes(const std::string& type, const std::string& data) {
  // Type and data are joined because one CRC covers both, while the length counts the data alone:
  // 13 bytes of data are stored as 25.
  const std::string body = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  return number_bytes(data.size(), 4, ByteOrder::Big) + body +
         number_bytes(uint32_t(crc), 4, ByteOrder::Big);
}
