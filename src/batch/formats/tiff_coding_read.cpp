// SPDX-License-Identifier: GPL-3.0-or-later
// A TIFF's compression and predictor, from its first image's directory
// (wherever libtiff put it: often after the pixels).
#include "batch/formats/source_coding.h"
#include "batch/formats/tiff_directory.h"

namespace {

constexpr uint16_t TAG_COMPRESSION = 259;
constexpr uint16_t TAG_PREDICTOR = 317;
constexpr uint64_t PREDICTOR_HORIZONTAL = 2;
constexpr uint64_t PREDICTOR_FLOAT = 3;

}  // namespace

bool tiff_coding_read(const ByteSource& file, SourceCoding* coding) {
  TiffHeader header;
  TiffDirectory directory;
  if (!read_first_tiff_directory(file, &header, &directory)) return false;
  if (const TiffEntry* compression = find_tiff_entry(directory, TAG_COMPRESSION))
    coding->tiff_compression_tag = int(tiff_entry_number(header, *compression));
  const TiffEntry* predictor = find_tiff_entry(directory, TAG_PREDICTOR);
  const uint64_t kind = predictor ? tiff_entry_number(header, *predictor) : 1;
  coding->tiff_horizontal_predictor = kind == PREDICTOR_HORIZONTAL;
  coding->tiff_float_predictor = kind == PREDICTOR_FLOAT;
  return true;
}
