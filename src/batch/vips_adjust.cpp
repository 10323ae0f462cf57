/*
 * Feeds JPEG rows from libjpeg into a libvips pipeline, adjusts 8-bit regions on their way through
 * it, and turns gray images into RGB. Pixel work runs when the pipeline asks the generate
 * callbacks for regions, not when the images are built. The decoder, its open file and its
 * position live in one JpegSource, tied to its image by the close signal. libjpeg errors leave by
 * longjmp, so setup and each strip arm their own setjmp first.
 */
#include "batch/vips_adjust.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// One JPEG file being decoded. Owned by the image it feeds, freed with it.
struct JpegSource {
  struct Error {
    // Must stay the first member: libjpeg hands back only a jpeg_error_mgr pointer, and jpeg_fail
    // casts that to Error to reach jump and message.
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

// libjpeg does not allow error_exit to return, so control jumps to the setjmp armed last, where
// the text is read from message.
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

// Can run twice: the cleared fields make a second call do nothing, as when the last row closed the
// source and the image's close signal comes later.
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

// Decodes one strip straight into the region's memory. The decoder cannot go back, so a strip must
// start at next_row: strips of 16 rows on a 40-row image move it through 0, 16, 32 and 40. After a
// failure, later calls return -1 without touching the decoder.
int jpeg_generate(VipsRegion* out, void*, void* a, void*, gboolean*) {
  auto* source = static_cast<JpegSource*>(a);
  const VipsRect& r = out->valid;
  if (source->failed) {
    vips_error("jpegload", "%s", "earlier rows failed");
    return -1;
  }
  // vips_sequential() above asks for whole rows, top to bottom.
  if (r.left != 0 || r.width != out->im->Xsize || r.top != source->next_row) {
    vips_error("jpegload", "rows asked for out of order");
    source->failed = true;
    return -1;
  }
  // Armed again on each call: a jump buffer filled by jpeg_float_image or an earlier strip belongs
  // to a function that has returned.
  if (setjmp(source->error.jump)) {
    vips_error("jpegload", "%s", source->error.message);
    *source->decode_error = source->error.message;
    source->failed = true;
    close_source(source);
    return -1;
  }
  for (int y = 0; y < r.height; ++y) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(VIPS_REGION_ADDR(out, 0, r.top + y));
    if (jpeg_read_scanlines(&source->decoder, &row, 1) != 1) {
      *source->decode_error = "fewer rows than the header says";
      vips_error("jpegload", "%s", source->decode_error->c_str());
      source->failed = true;
      return -1;
    }
    ++source->next_row;
  }
  // Finishing still runs under the setjmp, so a complaint about the end of the file fails the last
  // strip.
  if (source->next_row == out->im->Ysize) {
    jpeg_finish_decompress(&source->decoder);
    close_source(source);
  }
  return 0;
}

int adjust_generate(VipsRegion* out, void* seq, void* a, void* b, gboolean*) {
  auto* in = static_cast<VipsRegion*>(seq);
  const auto* prepared = static_cast<const PreparedSettings*>(b);
  const VipsRect& r = out->valid;
  // Pulls the same rectangle through the upstream image, so input and output pixels match one to
  // one.
  if (vips_region_prepare(in, &r)) return -1;
  const int bands = static_cast<VipsImage*>(a)->Bands;
  for (int y = 0; y < r.height; ++y) {
    const auto* from = reinterpret_cast<const uint8_t*>(VIPS_REGION_ADDR(in, r.left, r.top + y));
    auto* to = reinterpret_cast<uint8_t*>(VIPS_REGION_ADDR(out, r.left, r.top + y));
    process_prepared(*prepared, from, to, static_cast<size_t>(r.width), bands);
  }
  return 0;
}

}  // namespace

VipsImage* jpeg_float_image(const std::string& path, VipsImage* header, std::string* why,
                            std::string* decode_error) {
  auto* source = new JpegSource;
  source->path = path;
  source->decode_error = decode_error;
  source->file = std::fopen(path.c_str(), "rb");
  if (!source->file) {
    *why = std::string("cannot read it: ") + std::strerror(errno);
    delete source;
    return nullptr;
  }
  jpeg_decompress_struct& d = source->decoder;
  d.err = jpeg_std_error(&source->error.manager);
  source->error.manager.error_exit = jpeg_fail;
  source->error.manager.emit_message = jpeg_message;
  if (setjmp(source->error.jump)) {
    *why = std::string("the JPEG decoder refused it: ") + source->error.message;
    close_source(source);
    delete source;
    return nullptr;
  }
  jpeg_create_decompress(&d);
  // Set only after creation succeeds, so that a failure inside it does not lead close_source to
  // destroy a decoder that was not set up.
  source->started = true;
  jpeg_stdio_src(&d, source->file);
  jpeg_read_header(&d, TRUE);
  // These choices come after jpeg_read_header, which sets defaults for them, and before
  // jpeg_start_decompress, which acts on them.
  d.dct_method = JDCT_FLOAT;
  d.do_fancy_upsampling = TRUE;
  d.out_color_space = d.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  if (d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK) {
    *why = "CMYK JPEG files are not supported";
    close_source(source);
    delete source;
    return nullptr;
  }
  jpeg_start_decompress(&d);
  if (int(d.output_width) != header->Xsize || int(d.output_height) != header->Ysize ||
      d.output_components != header->Bands) {
    *why = "libjpeg and libvips disagree about its size";
    close_source(source);
    delete source;
    return nullptr;
  }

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
  // From here the image owns source: dropping raw's last reference runs free_source, so the
  // failure paths below must not delete it themselves.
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

VipsImage* adjusted_image(VipsImage* in, const PreparedSettings* prepared) {
  VipsImage* out = vips_image_new();
  if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, in, nullptr) ||
      vips_image_generate(out, vips_start_one, adjust_generate, vips_stop_one, in,
                          const_cast<PreparedSettings*>(prepared))) {
    g_object_unref(out);
    return nullptr;
  }
  // The output reads `in` for as long as it lives.
  g_object_ref(in);
  // Swapped, so that g_object_unref receives `in` and not the image being closed; it balances the
  // reference taken above.
  g_signal_connect_swapped(out, "close", G_CALLBACK(g_object_unref), in);
  return out;
}

VipsImage* as_rgb(VipsImage* in) {
  if (in->Bands != 1 && in->Bands != 2) {
    g_object_ref(in);
    return in;
  }
  // Gray goes in three times: a pixel of gray 90 and alpha 200 becomes 90, 90, 90, 200.
  VipsImage* parts[4] = {in, in, in, nullptr};
  VipsImage* alpha = nullptr;
  VipsImage* gray = nullptr;
  int n = 3;
  if (in->Bands == 2) {
    if (vips_extract_band(in, &gray, 0, nullptr) || vips_extract_band(in, &alpha, 1, nullptr))
      return nullptr;
    parts[0] = parts[1] = parts[2] = gray;
    parts[3] = alpha;
    n = 4;
  }
  VipsImage* joined = nullptr;
  const int failed = vips_bandjoin(parts, &joined, n, nullptr);
  if (gray) g_object_unref(gray);
  if (alpha) g_object_unref(alpha);
  if (failed) return nullptr;
  // Tagged RGB, so the savers write RGB rather than gray with extra bands.
  VipsImage* out = nullptr;
  const int copy_failed =
      vips_copy(joined, &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
  g_object_unref(joined);
  return copy_failed ? nullptr : out;
}
