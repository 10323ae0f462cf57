// SPDX-License-Identifier: GPL-3.0-or-later
// A GIF's blocks, walked from its screen descriptor as a decoder walks
// them (extensions, images and their colour tables and data, the trailer):
// the one walker every GIF concern here uses, so that nothing inside a
// colour table or an image's data is ever taken for an extension.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "batch/formats/byte_source.h"

struct GifBlock {
  enum class Kind { Extension, Image, Trailer };
  Kind kind = Kind::Trailer;
  uint64_t at = 0, end = 0;
  unsigned label = 0;       // an extension's label (0xF9 graphic control, 0xFF application)
  std::string application;  // an application extension's 11-byte identifier
  uint64_t data_at = 0;     // an extension's first byte after its identifier or label
  bool raw_xmp = false;     // an XMP extension whose packet ends in the magic trailer
};

enum class GifWalk { Whole, Stopped, Damaged };

// Where the first block starts: after the header, the logical screen
// descriptor and the global colour table; 0 when it is not a GIF.
uint64_t gif_first_block(const ByteSource& gif);

// Calls `visit` for each block up to the trailer, until it returns false.
GifWalk walk_gif_blocks(const ByteSource& gif, const std::function<bool(const GifBlock&)>& visit);

// The XMP application extension's identifier, and the 258 bytes after the
// raw packet that make any reader that walks sub-blocks step over it (1,
// then 255 down to 0, then a block terminator).
constexpr char GIF_XMP_APPLICATION[] = "XMP DataXMP";
std::string gif_xmp_magic_trailer();
