// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include "batch/formats/png_chunks.h"
#include "batch/formats/png_xmp.h"
#include "batch/formats/png_xmp_chunk.h"

// Splices an XMP packet into a PNG held in memory: a new iTXt chunk goes straight after IHDR, old
// XMP chunks are left out, and the byte runs between them are copied as they stand. The chunk walk
// must finish before any output is built, and `out` is set only on success.
bool png_xmp_write(const std::string& png, const std::string& packet, std::string* out,
                   std::string* why) {
  const ByteSource source = memory_source(png);
  std::vector<PngChunk> chunks;
  const PngWalk walk = walk_png_chunks(source, false, [&](const PngChunk& chunk) {
    chunks.push_back(chunk);
    return true;
  });
  if (walk != PngWalk::Whole || chunks.empty() || chunks[0].type != "IHDR") {
    *why = "it is not a whole PNG that starts with its header";
    return false;
  }
  // An uncompressed iTXt: keyword, compression flag and method, empty
  // language tag and translated keyword.
  const std::string data =
      std::string(PNG_XMP_KEYWORD, sizeof PNG_XMP_KEYWORD) + std::string(4, '\0') + packet;
  std::string tagged = png.substr(0, size_t(chunks[0].end())) + png_chunk_bytes("iTXt", data);
  size_t kept_from = size_t(chunks[0].end());
  for (size_t i = 1; i < chunks.size(); ++i) {
    const PngChunk& chunk = chunks[i];
    const std::string body = png.substr(size_t(chunk.data_at()), chunk.length);
    if (!is_png_xmp_chunk(chunk.type, body)) continue;
    std::string theirs;
    // The old packet is decoded only to learn whether it can be read; an unreadable one stops the
    // write instead of being dropped.
    if (!png_xmp_chunk_packet(chunk.type, body, &theirs)) {
      *why = "its XMP chunk cannot be read (" + chunk.type + ")";
      return false;
    }
    // Two XMP chunks in a row give an empty run here.
    tagged += png.substr(kept_from, size_t(chunk.at) - kept_from);
    kept_from = size_t(chunk.end());
  }
  *out = tagged + png.substr(kept_from);
  return true;
}
