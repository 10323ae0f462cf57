// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/webp_chunks.h"
#include "batch/formats/webp_xmp.h"

// Returns the packet of the first "XMP " chunk; a file whose chunks cannot be walked gives the
// same default result as one without XMP, not marked damaged.
FileXmp webp_xmp_read(const ByteSource& webp) {
  FileXmp xmp;
  std::vector<RiffChunk> chunks;
  if (!webp_chunks(webp, &chunks)) return xmp;
  for (const RiffChunk& chunk : chunks) {
    if (chunk.fourcc != "XMP ") continue;
    if (!webp.read(chunk.data_at(), chunk.size, &xmp.packet)) {
      xmp.damaged = true;
      xmp.why = "its XMP chunk cannot be read";
    }
    break;
  }
  return xmp;
}
