// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/whole_file.h"

#include <vector>

#include "batch/formats/gif_blocks.h"
#include "batch/formats/jpeg_segments.h"
#include "batch/formats/png_chunks.h"
#include "batch/formats/tiff_directory.h"
#include "batch/formats/webp_chunks.h"

namespace {

// Up to its first scan, then ending in EOI.
bool jpeg_whole(const ByteSource& file) {
  std::vector<JpegSegment> segments;
  uint64_t scan_at = 0;
  std::string end;
  return jpeg_header_segments(file, &segments, &scan_at) && file.size >= scan_at + 4 &&
         file.read(file.size - 2, 2, &end) && end == "\xff\xd9";
}

// Up to IEND, every chunk's CRC right.
bool png_whole(const ByteSource& file) {
  return walk_png_chunks(file, true, [](const PngChunk&) { return true; }) == PngWalk::Whole;
}

bool gif_whole(const ByteSource& file) {
  return walk_gif_blocks(file, [](const GifBlock&) { return true; }) == GifWalk::Whole;
}

// The RIFF as long as the file, and an image in it.
bool webp_whole(const ByteSource& file) {
  std::vector<RiffChunk> chunks;
  if (!webp_chunks(file, &chunks) || chunks.back().end() < file.size) return false;
  for (const RiffChunk& chunk : chunks)
    if (chunk.fourcc == "VP8 " || chunk.fourcc == "VP8L" || chunk.fourcc == "ANMF") return true;
  return false;
}

// Its directories, each inside the file (the pixels they point to are
// read back by decoding).
bool tiff_whole(const ByteSource& file) {
  TiffHeader header;
  TiffDirectory directory;
  if (!read_first_tiff_directory(file, &header, &directory)) return false;
  for (int images = 1; directory.next != 0; ++images)
    if (images > 65536 || !read_tiff_directory(file, header, directory.next, &directory))
      return false;
  return true;
}

}  // namespace

bool file_structure_whole(ImageFormat format, const ByteSource& file, std::string* why) {
  bool whole = true;
  switch (format) {
    case ImageFormat::JPEG:
      whole = jpeg_whole(file);
      break;
    case ImageFormat::PNG:
      whole = png_whole(file);
      break;
    case ImageFormat::GIF:
      whole = gif_whole(file);
      break;
    case ImageFormat::WEBP:
      whole = webp_whole(file);
      break;
    case ImageFormat::TIFF:
      whole = tiff_whole(file);
      break;
    default:
      break;
  }
  if (!whole) *why = "the file written is not whole (" + format_extension(format, "") + ")";
  return whole;
}
