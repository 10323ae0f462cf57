// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/vips/process.h"

#include <cstring>
#include <vector>

#include "batch/formats/byte_source.h"
#include "batch/formats/file_xmp.h"
#include "batch/vips/adjust.h"
#include "batch/vips/decode.h"
#include "batch/vips/image_ref.h"
#include "batch/vips/linear_light.h"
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
  // A 16-bit or float image is estimated from its 8-bit sRGB copy, as the
  // estimate is defined on 8-bit values.
  ImageRef eight_bit;
  if (probe.samples != SampleType::U8 &&
      vips_colourspace(rgb.image, &eight_bit.image, VIPS_INTERPRETATION_sRGB, nullptr)) {
    *why = vips_reason();
    return false;
  }
  VipsImage* image = eight_bit.image ? eight_bit.image : rgb.image;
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

// What the adjustment does to this file's rows: the run's prepared engine
// for 8-bit samples, the precise form for 16-bit ones and, converted to
// non-linear values and back, for float ones.
bool row_adjustment_for(VipsImage* rgb, const Probe& probe, const TemperatureVals& settings,
                        const PreparedSettings* prepared, RowAdjustment* adjustment,
                        std::string* why) {
  adjustment->format.channels = rgb->Bands;
  if (probe.samples == SampleType::U8) {
    adjustment->exact = prepared;
    return true;
  }
  adjustment->precise = prepare_precise(settings);
  if (probe.samples == SampleType::U16) {
    adjustment->format.samples = PreciseSamples::U16;
    adjustment->format.range = PreciseRange::Clamped;
    return true;
  }
  adjustment->format.samples = PreciseSamples::Float;
  adjustment->format.range = PreciseRange::Open;
  return linear_light_conversions(rgb, rgb->Bands, &adjustment->to_nonlinear,
                                  &adjustment->to_linear, why);
}

}  // namespace

bool process_with_vips(const std::string& path, const Probe& probe,
                       const PreparedSettings* prepared, const SaveOptions& options,
                       const ResultRecord& record, int fd, FileResult* result, std::string* why) {
  const bool automatic = prepared == nullptr;
  CastEstimate cast;
  int first_width = 0, first_height = 0;
  // A file decoded whole is estimated from the one decode, in memory; but a
  // 16-bit one from a second pass over its 8-bit copy.
  const bool estimated_in_memory = probe.decoded_whole && probe.samples == SampleType::U8;
  if (automatic && !estimated_in_memory &&
      !estimate_streamed(path, probe, &cast, &first_width, &first_height, why))
    return false;
  std::string decode_error;
  ImageRef rgb(decoded_rgb(path, probe, &decode_error, why, &result->width, &result->height));
  if (!rgb.image) return false;
  result->record = record;
  PreparedPtr own;  // --auto: this file's setting, for as long as the pipeline runs
  if (automatic) {
    if (estimated_in_memory && !estimate_in_memory(&rgb, decode_error, &cast, why)) return false;
    if (!estimated_in_memory &&
        (first_width != rgb.image->Xsize || first_height != rgb.image->Ysize)) {
      *why = "it changed while it was read (its size is not what it was a moment before)";
      return false;
    }
    result->chosen = auto_choice_for_estimate(cast, record.settings.exposure);
    if (!result->chosen.declined.empty()) return true;
    result->record.settings = result->chosen.settings;
    if (probe.samples == SampleType::U8) own = prepare_settings(result->record.settings);
    prepared = own.get();
  }
  RowAdjustment adjustment;
  if (!row_adjustment_for(rgb.image, probe, result->record.settings, prepared, &adjustment, why))
    return false;
  FileXmp xmp;
  if (!result_xmp_for(path, probe, result->record, &xmp, &result->tagged, why)) return false;
  ImageRef adjusted(adjusted_image(rgb.image, &adjustment));
  if (!adjusted.image) {
    *why = vips_reason();
    return false;
  }
  return save_result(adjusted.image, probe, options, xmp, fd, decode_error, why);
}
