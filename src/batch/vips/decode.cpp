// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/vips/decode.h"

#include "batch/formats/byte_source.h"
#include "batch/formats/gif_xmp.h"
#include "batch/formats/png_chunks.h"
#include "batch/vips/adjust.h"
#include "batch/vips/image_ref.h"
#include "batch/vips/jpeg_float_decode.h"

namespace {

// libvips 8.14 reading a PNG row by row only warns when the data ends early
// at some points, whatever its fail-on setting, and hands on rows of zeros.
// So every chunk is checked here first: its length within the file, its
// CRC, and an IEND at the end.
bool png_whole(const std::string& path, std::string* why) {
  ByteSource file;
  if (!file_source(path, &file, why)) {
    *why = "cannot read it: " + *why;
    return false;
  }
  if (walk_png_chunks(file, true, [](const PngChunk&) { return true; }) == PngWalk::Whole)
    return true;
  *why = "damaged: the PNG data is cut short or corrupt (a chunk fails its check)";
  return false;
}

// libvips reads every GIF as RGBA; GIMP gives RGB unless a frame has a
// transparent colour (a graphic control extension with its flag set).
bool gif_transparent(const std::string& path) {
  ByteSource file;
  std::string why;
  return !file_source(path, &file, &why) || gif_has_transparency(file);
}

}  // namespace

VipsImage* decoded_rgb(const std::string& path, const Probe& probe, std::string* decode_error,
                       std::string* why, int* width, int* height) {
  if (probe.format == ImageFormat::PNG && !png_whole(path, why)) return nullptr;
  ImageRef header(open_streamed(path));
  if (!header.image) {
    *why = vips_reason();
    return nullptr;
  }
  const int file_width = header.image->Xsize, file_height = header.image->Ysize;
  if (double(file_width) * double(file_height) / 1e6 > probe.max_megapixels) {
    *why = above_the_limit(file_width, file_height, probe.max_megapixels);
    return nullptr;
  }
  if (width) *width = file_width;
  if (height) *height = file_height;
  ImageRef source;
  if (probe.format == ImageFormat::JPEG) {
    source.image = jpeg_float_image(path, header.image, why, decode_error);
    if (!source.image) return nullptr;
  } else {
    g_object_ref(header.image);
    source.image = header.image;
  }
  if (probe.format == ImageFormat::GIF && source.image->Bands == 4 && !gif_transparent(path)) {
    VipsImage* opaque = nullptr;
    if (vips_extract_band(source.image, &opaque, 0, "n", 3, nullptr)) {
      *why = vips_reason();
      return nullptr;
    }
    g_object_unref(source.image);
    source.image = opaque;
  }
  VipsImage* rgb = as_rgb(source.image);
  if (!rgb) *why = vips_reason();
  return rgb;
}

bool verify_decodes(const std::string& path, const Probe& probe, std::string* why) {
  std::string decode_error;
  ImageRef rgb(decoded_rgb(path, probe, &decode_error, why));
  if (!rgb.image) return false;
  double average = 0;
  if (vips_avg(rgb.image, &average, nullptr)) {
    *why = failure_text(decode_error);
    return false;
  }
  return true;
}
