// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/gif_blocks.h"

namespace {

constexpr uint64_t HEADER_AND_SCREEN = 13;  // "GIF89a" and the logical screen descriptor

// A colour table's size from the flags byte that announces it.
uint64_t colour_table_size(unsigned char flags) {
  return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0;
}

// The end of the sub-blocks starting at `at` (after their terminator), or 0.
uint64_t past_sub_blocks(const ByteSource& gif, uint64_t at) {
  std::string size;
  while (gif.read(at, 1, &size)) {
    const uint64_t length = static_cast<unsigned char>(size[0]);
    at += 1 + length;
    if (length == 0) return at;
    if (at > gif.size) return 0;
  }
  return 0;
}

// The end of the XMP extension's raw packet and magic trailer, or 0.
uint64_t past_raw_xmp(const ByteSource& gif, uint64_t data_at) {
  std::string rest;
  if (!gif.read(data_at, size_t(gif.size - data_at), &rest)) return 0;
  const size_t found = rest.find(gif_xmp_magic_trailer());
  return found == std::string::npos ? 0 : data_at + found + gif_xmp_magic_trailer().size();
}

}  // namespace

std::string gif_xmp_magic_trailer() {
  std::string trailer(1, '\x01');
  for (int value = 255; value >= 0; --value) trailer += char(value);
  return trailer + '\0';
}

uint64_t gif_first_block(const ByteSource& gif) {
  std::string head;
  if (!gif.read(0, HEADER_AND_SCREEN, &head) ||
      (head.compare(0, 6, "GIF89a") != 0 && head.compare(0, 6, "GIF87a") != 0))
    return 0;
  const uint64_t first =
      HEADER_AND_SCREEN + colour_table_size(static_cast<unsigned char>(head[10]));
  return first <= gif.size ? first : 0;
}

GifWalk walk_gif_blocks(const ByteSource& gif, const std::function<bool(const GifBlock&)>& visit) {
  uint64_t at = gif_first_block(gif);
  if (at == 0) return GifWalk::Damaged;
  for (std::string bytes; gif.read(at, 1, &bytes);) {
    GifBlock block;
    block.at = at;
    const unsigned char introducer = static_cast<unsigned char>(bytes[0]);
    if (introducer == 0x3b) {
      block.kind = GifBlock::Kind::Trailer;
      block.end = at + 1;
      visit(block);
      return GifWalk::Whole;
    }
    if (introducer == 0x21) {
      if (!gif.read(at + 1, 1, &bytes)) return GifWalk::Damaged;
      block.kind = GifBlock::Kind::Extension;
      block.label = static_cast<unsigned char>(bytes[0]);
      block.data_at = at + 2;
      std::string identifier;
      if (block.label == 0xff && gif.read(at + 2, 12, &identifier) && identifier[0] == 11) {
        block.application = identifier.substr(1, 11);
        block.data_at = at + 14;
      }
      // A packet without its trailer is stepped over as sub-blocks, as any
      // reader steps over it.
      block.end = block.application == GIF_XMP_APPLICATION ? past_raw_xmp(gif, block.data_at) : 0;
      block.raw_xmp = block.end != 0;
      if (!block.raw_xmp) block.end = past_sub_blocks(gif, at + 2);
    } else if (introducer == 0x2c) {
      // The image descriptor, its own colour table, the LZW code size, the data.
      if (!gif.read(at, 10, &bytes)) return GifWalk::Damaged;
      block.kind = GifBlock::Kind::Image;
      const uint64_t data = at + 10 + colour_table_size(static_cast<unsigned char>(bytes[9])) + 1;
      block.end = data <= gif.size ? past_sub_blocks(gif, data) : 0;
    } else {
      return GifWalk::Damaged;
    }
    if (block.end == 0) return GifWalk::Damaged;
    if (!visit(block)) return GifWalk::Stopped;
    at = block.end;
  }
  return GifWalk::Damaged;
}
