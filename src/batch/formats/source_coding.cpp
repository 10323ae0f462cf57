// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/source_coding.h"

// Routes a WebP or TIFF to its own reader; the reader's result is ignored, so a failed read still
// returns the coding as it stands.
SourceCoding source_coding_of(ImageFormat format, const ByteSource& file) {
  SourceCoding coding;
  if (format == ImageFormat::WEBP) webp_coding_read(file, &coding);
  if (format == ImageFormat::TIFF) tiff_coding_read(file, &coding);
  return coding;
}

SourceCoding read_source_coding(ImageFormat format, const std::string& path) {
  // Tested first so that no other format's file is opened.
  if (format != ImageFormat::WEBP && format != ImageFormat::TIFF) return {};
  ByteSource file;
  std::string why;
  return file_source(path, &file, &why) ? source_coding_of(format, file) : SourceCoding();
}
