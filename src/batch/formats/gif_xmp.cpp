// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/gif_xmp.h"

namespace {

constexpr char XMP_EXTENSION[] = "\x21\xff\x0bXMP DataXMP";
constexpr size_t XMP_EXTENSION_SIZE = sizeof XMP_EXTENSION - 1;
constexpr size_t HEADER_AND_SCREEN = 13;  // "GIF89a" and the logical screen descriptor

// The XMP data is stored raw, not in sub-blocks; this trailer of 258 bytes
// (1, then 255 down to 0, then a block terminator) makes any GIF reader
// that walks sub-blocks step over it.
std::string magic_trailer() {
  std::string trailer(1, '\x01');
  for (int value = 255; value >= 0; --value) trailer += char(value);
  trailer += '\0';
  return trailer;
}

}  // namespace

std::string gif_with_xmp(const std::string& gif, const std::string& packet) {
  if (gif.size() < HEADER_AND_SCREEN ||
      (gif.compare(0, 6, "GIF89a") != 0 && gif.compare(0, 6, "GIF87a") != 0))
    return "";
  const unsigned char flags = static_cast<unsigned char>(gif[10]);
  const size_t colour_table = (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0;
  const size_t first_block = HEADER_AND_SCREEN + colour_table;
  if (first_block > gif.size()) return "";
  // Extensions are a GIF89a feature.
  return "GIF89a" + gif.substr(6, first_block - 6) + XMP_EXTENSION + packet + magic_trailer() +
         gif.substr(first_block);
}

std::string xmp_in_gif(const std::string& gif) {
  if (gif.compare(0, 3, "GIF") != 0) return "";
  const size_t start = gif.find(std::string(XMP_EXTENSION, XMP_EXTENSION_SIZE));
  if (start == std::string::npos) return "";
  const size_t data = start + XMP_EXTENSION_SIZE;
  const size_t end = gif.find(magic_trailer(), data);
  return end == std::string::npos ? "" : gif.substr(data, end - data);
}
