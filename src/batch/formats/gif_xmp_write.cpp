// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include "batch/formats/gif_blocks.h"
#include "batch/formats/gif_xmp.h"

// Rebuilds the GIF in memory: the new XMP extension goes in front of the first block, then the old
// bytes follow in stretches that leave out each earlier XMP extension.
bool gif_xmp_write(const std::string& gif, const std::string& packet, std::string* out,
                   std::string* why) {
  const ByteSource source = memory_source(gif);
  const uint64_t first = gif_first_block(source);
  std::vector<GifBlock> old;
  if (first == 0 || walk_gif_blocks(source, [&](const GifBlock& block) {
                      if (block.application == GIF_XMP_APPLICATION) old.push_back(block);
                      return true;
                    }) != GifWalk::Whole) {
    *why = "it is not a whole GIF";
    return false;
  }
  const std::string extension =
      std::string("\x21\xff\x0b", 3) + GIF_XMP_APPLICATION + packet + gif_xmp_magic_trailer();
  // Extensions are a GIF89a feature.
  std::string tagged = "GIF89a" + gif.substr(6, size_t(first) - 6) + extension;
  size_t from = size_t(first);
  // `old` is in file order, as the walk met the blocks, so `from` only moves forward; each pass
  // copies what lies between two dropped extensions.
  for (const GifBlock& block : old) {
    tagged += gif.substr(from, size_t(block.at) - from);
    from = size_t(block.end);
  }
  *out = tagged + gif.substr(from);
  return true;
}
