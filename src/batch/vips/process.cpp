// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/vips/process.h"

#include <cstring>
#include <vector>

#include "batch/formats/byte_source.h"
#include "batch/formats/file_xmp.h"
#include "batch/vips/adjust.h"
#include "batch/vips/decode.h"
#include "batch/vips/image_ref.h"
#include "color/neutral.h"

namespace {

// The rows the cast estimate looks at, copied out as a pipeline streams by.
struct GridRows {
  EstimateGrid grid;
  size_t row_bytes = 0;
  std::vector<uint8_t> bytes;
};

// vips_sink_disc hands over whole-width strips, top to bottom.
int keep_grid_rows(VipsRegion* region, VipsRect* area, void* data) {
  auto* rows = static_cast<GridRows*>(data);
  for (int y = area->top; y < area->top + area->height; ++y) {
    const long offset = y - rows->grid.first;
    if (offset < 0 || offset % rows->grid.step != 0 || offset / rows->grid.step >= rows->grid.rows)
      continue;
    std::memcpy(rows->bytes.data() + size_t(offset / rows->grid.step) * rows->row_bytes,
                VIPS_REGION_ADDR(region, area->left, y), rows->row_bytes);
  }
  return 0;
}

// A first pass over a streamed file: decoded as the adjustment will decode
// it, but only the grid's rows are kept, a few MB however large the image.
bool estimate_streamed(const std::string& path, const Probe& probe, CastEstimate* cast, int* width,
                       int* height, std::string* why) {
  std::string decode_error;
  ImageRef rgb(decoded_rgb(path, probe, &decode_error, why, width, height));
  if (!rgb.image) return false;
  VipsImage* image = rgb.image;
  GridRows rows;
  rows.grid = estimate_grid(image->Xsize, image->Ysize);
  rows.row_bytes = size_t(image->Xsize) * size_t(image->Bands);
  rows.bytes.resize(size_t(rows.grid.rows) * rows.row_bytes);
  if (vips_sink_disc(image, keep_grid_rows, &rows)) {
    *why = failure_text(decode_error);
    return false;
  }
  *cast = estimate_cast_from_grid_rows(rows.bytes.data(), image->Xsize, image->Ysize, image->Bands);
  return true;
}

// A file decoded whole anyway: its pixels into one buffer, which the
// estimate reads and the adjustment then reads from, in place of *rgb.
bool estimate_in_memory(ImageRef* rgb, const std::string& decode_error, CastEstimate* cast,
                        std::string* why) {
  VipsImage* memory = vips_image_copy_memory(rgb->image);
  if (!memory) {
    *why = failure_text(decode_error);
    return false;
  }
  g_object_unref(rgb->image);
  rgb->image = memory;
  *cast = estimate_cast(static_cast<const uint8_t*>(VIPS_IMAGE_ADDR(memory, 0, 0)), memory->Xsize,
                        memory->Ysize, memory->Bands);
  return true;
}

// The result's XMP: the input's, read from its own bytes (a JPEG's extended
// part, a PNG's chunks after the image data, a GIF's extension: what
// libvips' loaders leave out), with the record.
bool result_xmp_for(const std::string& path, const Probe& probe, const ResultRecord& record,
                    FileXmp* xmp, Tagged* tagged, std::string* why) {
  ByteSource input;
  if (!file_source(path, &input, why)) {
    *why = "cannot read it: " + *why;
    return false;
  }
  *tagged = result_xmp(probe.format, read_file_xmp(probe.format, input), record, xmp, why);
  if (*tagged != Tagged::Failed) return true;
  *why = "its XMP metadata cannot be kept: " + *why;
  return false;
}

}  // namespace

bool process_with_vips(const std::string& path, const Probe& probe,
                       const PreparedSettings* prepared, const SaveOptions& options,
                       const ResultRecord& record, int fd, FileResult* result, std::string* why) {
  const bool automatic = prepared == nullptr;
  CastEstimate cast;
  int first_width = 0, first_height = 0;
  if (automatic && !probe.decoded_whole &&
      !estimate_streamed(path, probe, &cast, &first_width, &first_height, why))
    return false;
  std::string decode_error;
  ImageRef rgb(decoded_rgb(path, probe, &decode_error, why, &result->width, &result->height));
  if (!rgb.image) return false;
  result->record = record;
  PreparedPtr own;  // --auto: this file's setting, for as long as the pipeline runs
  if (automatic) {
    if (probe.decoded_whole && !estimate_in_memory(&rgb, decode_error, &cast, why)) return false;
    if (!probe.decoded_whole &&
        (first_width != rgb.image->Xsize || first_height != rgb.image->Ysize)) {
      *why = "it changed while it was read (its size is not what it was a moment before)";
      return false;
    }
    result->chosen = auto_choice_for_estimate(cast, record.settings.exposure);
    result->record.settings = result->chosen.settings;
    own = prepare_settings(result->record.settings);
    prepared = own.get();
  }
  FileXmp xmp;
  if (!result_xmp_for(path, probe, result->record, &xmp, &result->tagged, why)) return false;
  ImageRef adjusted(adjusted_image(rgb.image, prepared));
  if (!adjusted.image) {
    *why = vips_reason();
    return false;
  }
  return save_result(adjusted.image, probe, options, xmp, fd, decode_error, why);
}
