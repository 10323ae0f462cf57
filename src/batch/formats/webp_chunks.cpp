// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/webp_chunks.h"

#include "batch/formats/byte_order.h"

bool webp_chunks(const ByteSource& webp, std::vector<RiffChunk>* chunks) {
  std::string bytes;
  if (!webp.read(0, 12, &bytes) || bytes.compare(0, 4, "RIFF") != 0 ||
      bytes.compare(8, 4, "WEBP") != 0)
    return false;
  const uint64_t riff_end = 8 + number_at(bytes, 4, 4, ByteOrder::Little);
  if (riff_end > webp.size) return false;
  chunks->clear();
  for (uint64_t at = 12; at < riff_end;) {
    if (at + 8 > riff_end || !webp.read(at, 8, &bytes)) return false;
    RiffChunk chunk;
    chunk.at = at;
    chunk.fourcc = bytes.substr(0, 4);
    chunk.size = uint32_t(number_at(bytes, 4, 4, ByteOrder::Little));
    // The padding byte of the last chunk may be missing in files some
    // writers made; the data itself may not.
    if (chunk.data_at() + chunk.size > riff_end) return false;
    chunks->push_back(chunk);
    at = chunk.end();
  }
  return !chunks->empty();
}

std::string riff_chunk_bytes(const std::string& fourcc, const std::string& data) {
  return fourcc + number_bytes(data.size(), 4, ByteOrder::Little) + data +
         (data.size() & 1 ? std::string(1, '\0') : "");
}
