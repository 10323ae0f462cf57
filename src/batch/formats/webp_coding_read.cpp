// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a WebP is lossless: its image is a "VP8L" chunk, not a "VP8 "
// one (after a "VP8X" header and others in an extended file).
#include "batch/formats/source_coding.h"
#include "batch/formats/webp_chunks.h"

bool webp_coding_read(const ByteSource& file, SourceCoding* coding) {
  std::vector<RiffChunk> chunks;
  if (!webp_chunks(file, &chunks)) return false;
  for (const RiffChunk& chunk : chunks) {
    if (chunk.fourcc == "VP8L") coding->webp_lossless = true;
    if (chunk.fourcc == "VP8L" || chunk.fourcc == "VP8 ") return true;
  }
  return false;
}
