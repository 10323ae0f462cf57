// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/gif_blocks.h"
#include "batch/formats/gif_xmp.h"

FileXmp gif_xmp_read(const ByteSource& gif) {
  FileXmp xmp;
  walk_gif_blocks(gif, [&](const GifBlock& block) {
    if (block.application != GIF_XMP_APPLICATION) return true;
    const uint64_t size = block.end - block.data_at - gif_xmp_magic_trailer().size();
    if (!block.raw_xmp || !gif.read(block.data_at, size_t(size), &xmp.packet)) {
      xmp.damaged = true;
      xmp.why = "its XMP extension cannot be read";
    }
    return false;
  });
  return xmp;
}

bool gif_has_transparency(const ByteSource& gif) {
  bool transparent = false;
  walk_gif_blocks(gif, [&](const GifBlock& block) {
    std::string control;
    // A graphic control extension: a 4-byte sub-block whose first byte's
    // lowest bit says that a transparent colour is given.
    if (block.label == 0xf9 && gif.read(block.data_at, 2, &control) && control[0] == 4 &&
        (control[1] & 1))
      transparent = true;
    return !transparent;
  });
  return transparent;
}
