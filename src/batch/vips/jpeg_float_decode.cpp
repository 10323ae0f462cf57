// SPDX-License-Identifier: GPL-3.0-or-later
// libjpeg set up as GIMP sets it up, behind a vips image that pulls rows
// from it top to bottom.
#include "batch/vips/jpeg_float_decode.h"

#include <jpeglib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// One JPEG file being decoded. Owned by the image it feeds, freed with it.
struct JpegSource {
  struct Error {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
  };
  jpeg_decompress_struct decoder;
  Error error;
  FILE* file = nullptr;
  bool started = false;
  bool failed = false;
  int next_row = 0;
  std::string path;
  std::string* decode_error = nullptr;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegSource::Error*>(info->err);
  info->err->format_message(info, error->message);
  std::longjmp(error->jump, 1);
}

// libjpeg reports damaged data as warnings (level -1) and goes on with grey
// or repeated blocks; a result made from that is not the photo, so it fails.
void jpeg_message(j_common_ptr info, int level) {
  if (level < 0) jpeg_fail(info);
}

void close_source(JpegSource* source) {
  if (source->started) jpeg_destroy_decompress(&source->decoder);
  if (source->file) std::fclose(source->file);
  source->started = false;
  source->file = nullptr;
}

void free_source(VipsImage*, JpegSource* source) {
  close_source(source);
  delete source;
}

int jpeg_generate(VipsRegion* out, void*, void* jpeg_source, void*, gboolean*) {
  auto* source = static_cast<JpegSource*>(jpeg_source);
  const VipsRect& rows = out->valid;
  if (source->failed) {
    vips_error("jpegload", "%s", "earlier rows failed");
    return -1;
  }
  // vips_sequential() above asks for whole rows, top to bottom.
  if (rows.left != 0 || rows.width != out->im->Xsize || rows.top != source->next_row) {
    vips_error("jpegload", "rows asked for out of order");
    source->failed = true;
    return -1;
  }
  if (setjmp(source->error.jump)) {
    vips_error("jpegload", "%s", source->error.message);
    *source->decode_error = source->error.message;
    source->failed = true;
    close_source(source);
    return -1;
  }
  for (int y = 0; y < rows.height; ++y) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(VIPS_REGION_ADDR(out, 0, rows.top + y));
    if (jpeg_read_scanlines(&source->decoder, &row, 1) != 1) {
      *source->decode_error = "fewer rows than the header says";
      vips_error("jpegload", "%s", source->decode_error->c_str());
      source->failed = true;
      return -1;
    }
    ++source->next_row;
  }
  if (source->next_row == out->im->Ysize) {
    jpeg_finish_decompress(&source->decoder);
    close_source(source);
  }
  return 0;
}

// Opens the file and starts libjpeg on it the way GIMP does; false with *why
// set when it cannot, the caller then closing the source.
bool start_decoding(JpegSource* source, const VipsImage* header, std::string* why) {
  source->file = std::fopen(source->path.c_str(), "rb");
  if (!source->file) {
    *why = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  jpeg_decompress_struct& decoder = source->decoder;
  decoder.err = jpeg_std_error(&source->error.manager);
  source->error.manager.error_exit = jpeg_fail;
  source->error.manager.emit_message = jpeg_message;
  if (setjmp(source->error.jump)) {
    *why = std::string("the JPEG decoder refused it: ") + source->error.message;
    return false;
  }
  jpeg_create_decompress(&decoder);
  source->started = true;
  jpeg_stdio_src(&decoder, source->file);
  jpeg_read_header(&decoder, TRUE);
  decoder.dct_method = JDCT_FLOAT;
  decoder.do_fancy_upsampling = TRUE;
  decoder.out_color_space = decoder.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  if (decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK) {
    *why = "CMYK JPEG files are not supported";
    return false;
  }
  jpeg_start_decompress(&decoder);
  if (int(decoder.output_width) != header->Xsize || int(decoder.output_height) != header->Ysize ||
      decoder.output_components != header->Bands) {
    *why = "libjpeg and libvips disagree about its size";
    return false;
  }
  return true;
}

// The started decoder behind a vips image, which owns it from here on.
VipsImage* image_of_decoder(JpegSource* source, VipsImage* header, std::string* why) {
  VipsImage* raw = vips_image_new();
  // Copies the header, and with it EXIF, XMP, the ICC profile and the
  // orientation exactly as vips' own loader reads them.
  if (vips_image_pipelinev(raw, VIPS_DEMAND_STYLE_THINSTRIP, header, nullptr)) {
    g_object_unref(raw);
    close_source(source);
    delete source;
    *why = vips_error_buffer();
    return nullptr;
  }
  raw->BandFmt = VIPS_FORMAT_UCHAR;
  g_signal_connect(raw, "close", G_CALLBACK(free_source), source);
  if (vips_image_generate(raw, nullptr, jpeg_generate, nullptr, source, nullptr)) {
    g_object_unref(raw);
    *why = vips_error_buffer();
    return nullptr;
  }
  VipsImage* ordered = nullptr;
  const int failed = vips_sequential(raw, &ordered, "tile_height", 16, nullptr);
  g_object_unref(raw);
  if (failed) {
    *why = vips_error_buffer();
    return nullptr;
  }
  return ordered;
}

}  // namespace

VipsImage* jpeg_float_image(const std::string& path, VipsImage* header, std::string* why,
                            std::string* decode_error) {
  auto* source = new JpegSource;
  source->path = path;
  source->decode_error = decode_error;
  if (!start_decoding(source, header, why)) {
    close_source(source);
    delete source;
    return nullptr;
  }
  return image_of_decoder(source, header, why);
}
