// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/vips/vips_file.h"

#include <unistd.h>
#include <vips/vips.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "batch/run/files.h"
#include "batch/formats/gif_xmp.h"
#include "batch/vips/jpeg_float_decode.h"
#include "batch/record/xmp_record.h"
#include "batch/vips/adjust.h"
#include "batch/formats/xcf_parasite.h"
#include "color/neutral.h"

namespace {

// `verbose` is what start_vips was told, carried in the handler's data.
void vips_log(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer verbose) {
  if (!verbose) return;
  std::fprintf(stderr, "%s: %s\n", domain ? domain : "vips", message ? message : "(no message)");
  (void)level;
}

// vips' error text is one buffer for the whole process; read and clear it
// together. Its first line is the cause; later ones are the stages that
// gave up because of it ("unable to write to target").
std::string vips_reason(const char* otherwise = "libvips stopped without saying why") {
  char* text = vips_error_buffer_copy();
  std::string reason = text ? text : "";
  g_free(text);
  reason = reason.substr(0, reason.find('\n'));
  return reason.empty() ? std::string(otherwise) : "libvips: " + reason;
}

// One reference to a vips image, dropped when it goes out of scope.
struct ImageRef {
  VipsImage* image = nullptr;
  ImageRef() = default;
  explicit ImageRef(VipsImage* owned) : image(owned) {}
  ImageRef(const ImageRef&) = delete;
  ImageRef& operator=(const ImageRef&) = delete;
  ~ImageRef() {
    if (image) g_object_unref(image);
  }
};

VipsImage* open_image(const std::string& path) {
  return vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                  VIPS_FAIL_ON_WARNING, nullptr);
}

ImageFormat format_of_loader(std::string loader) {
  for (char& c : loader) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (loader.find("magick") != std::string::npos) return ImageFormat::UNKNOWN;
  if (loader.find("jpeg") != std::string::npos) return ImageFormat::JPEG;
  if (loader.find("png") != std::string::npos) return ImageFormat::PNG;
  if (loader.find("tiff") != std::string::npos) return ImageFormat::TIFF;
  if (loader.find("webp") != std::string::npos) return ImageFormat::WEBP;
  if (loader.find("gif") != std::string::npos) return ImageFormat::GIF;
  return ImageFormat::UNKNOWN;
}

// libvips 8.14 reading a PNG row by row only warns when the data ends early
// at some points, whatever its fail-on setting, and hands on rows of zeros.
// So every chunk is checked here first: its length within the file, its
// CRC, and an IEND at the end.
bool png_chunks_whole(const std::string& path, std::string* why) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *why = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  unsigned char signature[8];
  bool ok = std::fread(signature, 1, 8, file) == 8;
  bool ended = false;
  std::vector<unsigned char> buffer(1 << 16);
  while (ok && !ended) {
    unsigned char head[8];
    if (std::fread(head, 1, 8, file) != 8) {
      ok = false;
      break;
    }
    uint32_t length = uint32_t(head[0]) << 24 | uint32_t(head[1]) << 16 | uint32_t(head[2]) << 8 |
                      uint32_t(head[3]);
    uLong crc = crc32(0, head + 4, 4);
    ended = std::memcmp(head + 4, "IEND", 4) == 0;
    while (ok && length > 0) {
      const size_t part = std::min<size_t>(length, buffer.size());
      ok = std::fread(buffer.data(), 1, part, file) == part;
      crc = crc32(crc, buffer.data(), uInt(part));
      length -= uint32_t(part);
    }
    unsigned char stored[4];
    ok = ok && std::fread(stored, 1, 4, file) == 4 &&
         (uint32_t(stored[0]) << 24 | uint32_t(stored[1]) << 16 | uint32_t(stored[2]) << 8 |
          uint32_t(stored[3])) == uint32_t(crc);
  }
  std::fclose(file);
  if (!ok) *why = "damaged: the PNG data is cut short or corrupt (a chunk fails its check)";
  return ok;
}

// libvips reads every GIF as RGBA; GIMP gives RGB unless a frame has a
// transparent colour (a graphic control extension with its flag set).
bool gif_has_transparency(const std::string& path) {
  const std::string text = read_start(path);
  if (text.empty()) return true;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i + 4 < text.size(); ++i)
    if (bytes[i] == 0x21 && bytes[i + 1] == 0xf9 && bytes[i + 2] == 4 && (bytes[i + 3] & 1))
      return true;
  return false;
}

// The TIFF compressions libvips writes, as its saver names them.
bool tiff_compression_kept(TiffCompression kind) {
  switch (kind) {
    case TiffCompression::None:
    case TiffCompression::Lzw:
    case TiffCompression::Deflate:
    case TiffCompression::PackBits:
    case TiffCompression::Jpeg:
    case TiffCompression::Zstd:
      return true;
    default:
      return false;
  }
}

VipsForeignTiffCompression vips_tiff_compression(TiffCompression kind) {
  switch (kind) {
    case TiffCompression::None:
      return VIPS_FOREIGN_TIFF_COMPRESSION_NONE;
    case TiffCompression::Lzw:
      return VIPS_FOREIGN_TIFF_COMPRESSION_LZW;
    case TiffCompression::PackBits:
      return VIPS_FOREIGN_TIFF_COMPRESSION_PACKBITS;
    case TiffCompression::Jpeg:
      return VIPS_FOREIGN_TIFF_COMPRESSION_JPEG;
    case TiffCompression::Zstd:
      return VIPS_FOREIGN_TIFF_COMPRESSION_ZSTD;
    default:
      return VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE;
  }
}

// libvips 8.15 and later can keep the colour under fully transparent pixels
// of a lossless WebP ("exact"); older ones have no such option.
bool webp_exact_supported() {
  static const bool supported = [] {
    const GType type = vips_type_find("VipsOperation", "webpsave_target");
    if (!type) return false;
    gpointer klass = g_type_class_ref(type);
    const bool found = g_object_class_find_property(G_OBJECT_CLASS(klass), "exact") != nullptr;
    g_type_class_unref(klass);
    return found;
  }();
  return supported;
}

std::string above_the_limit(int width, int height, double limit) {
  char text[256];
  std::snprintf(text, sizeof text,
                "it is %d x %d, %.0f MP, above the limit of %g MP (--max-megapixels raises it)",
                width, height, double(width) * double(height) / 1e6, limit);
  return text;
}

// The pixels as the adjustment receives them: GIMP's JPEG decode, RGB. The
// limit is checked again on the header of the file as it is opened now:
// nothing is decoded before that.
VipsImage* decoded_rgb(const std::string& path, const Probe& probe, std::string* decode_error,
                       std::string* why, int* width = nullptr, int* height = nullptr) {
  if (probe.format == ImageFormat::PNG && !png_chunks_whole(path, why)) return nullptr;
  ImageRef header(open_image(path));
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
  if (probe.format == ImageFormat::GIF && source.image->Bands == 4 && !gif_has_transparency(path)) {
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

// ImageMagick's loader reads nearly anything, XCF included, but not the
// way GIMP does; such files are GIMP's.
void judge_other_loader(const std::string& path, Probe* probe) {
  unsigned char head[16] = {};
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    const size_t size = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    const ImageFormat claimed = detect_format(head, size);
    // A file that starts like one of ours but that its own loader turned
    // down (only a catch-all one took it) is damaged, not another format.
    if (claimed != ImageFormat::UNKNOWN && claimed != ImageFormat::XCF &&
        claimed != ImageFormat::BMP) {
      probe->verdict = Probe::Verdict::Refused;
      probe->why = "damaged: it starts as a " + format_extension(claimed, path) +
                   " file but libvips' loader for that format does not accept it";
      return;
    }
  }
  probe->why = std::string("libvips reads it (") +
               vips_nickname_find(g_type_from_name(probe->loader.c_str())) +
               ") but this command writes only JPEG, PNG, TIFF, WebP and GIF without GIMP";
}

// Empty when the adjustment can take the image as its header describes it;
// else why not.
std::string refusal_of(VipsImage* image, double max_megapixels) {
  if (double(image->Xsize) * double(image->Ysize) / 1e6 > max_megapixels)
    return above_the_limit(image->Xsize, image->Ysize, max_megapixels);
  int pages = 1;
  if (vips_image_get_typeof(image, VIPS_META_N_PAGES))
    vips_image_get_int(image, VIPS_META_N_PAGES, &pages);
  if (pages > 1) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "it holds %d pages or frames and only the first would be kept (--via-gimp "
                  "keeps them as layers)",
                  pages);
    return text;
  }
  if (image->Type == VIPS_INTERPRETATION_CMYK || image->Bands > 4)
    return "CMYK images are not supported: convert it to RGB first";
  if (image->BandFmt == VIPS_FORMAT_USHORT || image->BandFmt == VIPS_FORMAT_SHORT)
    return "it has 16 bits per channel and the adjustment works on 8: convert it to 8 bits "
           "first, or keep the precision with another tool";
  if (image->BandFmt == VIPS_FORMAT_CHAR)
    return "its channels are signed 8-bit numbers: convert it to ordinary 8-bit first";
  if (image->BandFmt != VIPS_FORMAT_UCHAR)
    return "its channels are not 8-bit integers: convert it to 8 bits first";
  return "";
}

// How the file is coded and decoded, and what its line will say about it.
void describe_coding(const std::string& path, VipsImage* image, Probe* probe) {
  int interlaced = 0;
  if (vips_image_get_typeof(image, "interlaced"))
    vips_image_get_int(image, "interlaced", &interlaced);
  probe->decoded_whole = probe->format == ImageFormat::WEBP || probe->format == ImageFormat::GIF ||
                         (probe->format == ImageFormat::PNG && interlaced);
  probe->coding = read_source_coding(probe->format, path);
  if (probe->format == ImageFormat::TIFF &&
      !tiff_compression_kept(probe->coding.tiff_compression()))
    probe->coding_note = " (written with deflate compression: libvips does not write its " +
                         tiff_compression_name(probe->coding.tiff_compression_tag) +
                         " compression)";
  if (image->Bands <= 2)
    probe->converted_from = "gray";
  else if (probe->format == ImageFormat::GIF || vips_image_get_typeof(image, "palette-bit-depth"))
    probe->converted_from = "indexed";
}

std::string failure_text(const std::string& decode_error) {
  if (!decode_error.empty()) {
    vips_error_clear();
    return "damaged: " + decode_error;
  }
  return vips_reason();
}

// The result in the input's format, coded as the input was where the saver
// can be told so; 0 on success, as libvips' savers say.
int save_like_input(VipsImage* out, VipsTarget* target, const Probe& probe,
                    const SaveOptions& options) {
  switch (probe.format) {
    case ImageFormat::JPEG:
      // What GIMP's export writes: 4:4:4, optimised Huffman tables, baseline,
      // the integer DCT, no restart markers.
      return vips_jpegsave_target(out, target, "Q", options.jpeg_quality, "optimize_coding", TRUE,
                                  "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF, "interlace", FALSE,
                                  nullptr);
    case ImageFormat::PNG:
      // zlib's usual level, as the GIMP path uses; fully transparent pixels
      // keep their colour.
      return vips_pngsave_target(out, target, "compression", 6, nullptr);
    case ImageFormat::TIFF: {
      // The input's compression and predictor; what libvips cannot write
      // becomes deflate, which loses nothing either.
      const TiffCompression kind = probe.coding.tiff_compression();
      const bool kept = tiff_compression_kept(kind);
      const VipsForeignTiffPredictor predictor = probe.coding.tiff_horizontal_predictor || !kept
                                                     ? VIPS_FOREIGN_TIFF_PREDICTOR_HORIZONTAL
                                                     : VIPS_FOREIGN_TIFF_PREDICTOR_NONE;
      return vips_tiffsave_target(out, target, "compression", vips_tiff_compression(kind),
                                  "predictor", predictor, "Q", options.jpeg_quality, nullptr);
    }
    case ImageFormat::WEBP:
      // Lossless stays lossless, with the colour of transparent pixels kept
      // where this libvips can be told to; lossy stays lossy, at quality 90.
      if (probe.coding.webp_lossless && webp_exact_supported())
        return vips_webpsave_target(out, target, "lossless", TRUE, "exact", TRUE, nullptr);
      if (probe.coding.webp_lossless)
        return vips_webpsave_target(out, target, "lossless", TRUE, nullptr);
      return vips_webpsave_target(out, target, "Q", 90, nullptr);
    case ImageFormat::GIF:
      // No dithering: an image of few colours keeps exactly those colours.
      return vips_gifsave_target(out, target, "dither", 0.0, nullptr);
    default:
      vips_error("quorvant", "no saver for this format");
      return -1;
  }
}

// The XMP packet the image carries, or "".
std::string xmp_of(VipsImage* image) {
  const void* data = nullptr;
  size_t length = 0;
  if (!vips_image_get_typeof(image, VIPS_META_XMP_NAME) ||
      vips_image_get_blob(image, VIPS_META_XMP_NAME, &data, &length) != 0)
    return "";
  return std::string(static_cast<const char*>(data), length);
}

// The image with our settings added to its XMP, for the formats whose
// savers write XMP; GIF has none, and an XMP packet we cannot add to is
// kept as it was. A new reference either way.
VipsImage* tagged_with_settings(VipsImage* image, const Probe& probe,
                                const TemperatureVals& settings) {
  VipsImage* tagged = nullptr;
  if (vips_copy(image, &tagged, nullptr)) return nullptr;
  std::string packet;
  if (probe.format != ImageFormat::GIF && xmp_with_settings(xmp_of(image), settings, &packet))
    vips_image_set_blob_copy(tagged, VIPS_META_XMP_NAME, packet.data(), packet.size());
  return tagged;
}

// libvips writes no XMP into a GIF: the finished file in `fd` gets our
// settings in the XMP extension, before its first frame.
bool tag_gif_file(int fd, const TemperatureVals& settings, std::string* why) {
  std::string gif, packet;
  std::vector<char> buffer(size_t{1} << 16);
  for (ssize_t n; (n = pread(fd, buffer.data(), buffer.size(), off_t(gif.size()))) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::string("cannot read the GIF back: ") + std::strerror(errno);
      return false;
    }
    gif.append(buffer.data(), size_t(n));
  }
  xmp_with_settings("", settings, &packet);
  const std::string tagged = gif_with_xmp(gif, packet);
  for (size_t written = 0; written < tagged.size();) {
    const ssize_t n = pwrite(fd, tagged.data() + written, tagged.size() - written, off_t(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *why = std::string("cannot write the GIF's XMP: ") + std::strerror(errno);
      return false;
    }
    written += size_t(n);
  }
  return true;
}

}  // namespace

bool libvips_recognises(const std::string& path) {
  const bool found = vips_foreign_find_load(path.c_str()) != nullptr;
  if (!found) vips_error_clear();
  return found;
}

bool earlier_run_settings(const std::string& path, TemperatureVals* settings) {
  if (xcf_settings(path, settings)) return true;
  const char* loader = vips_foreign_find_load(path.c_str());
  const ImageFormat format = loader ? format_of_loader(loader) : ImageFormat::UNKNOWN;
  if (format == ImageFormat::UNKNOWN) {
    vips_error_clear();
    return false;
  }
  if (format == ImageFormat::GIF)
    return settings_in_xmp(xmp_in_gif(read_start(path, size_t{1} << 16)), settings);
  ImageRef image(vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
  if (!image.image) {
    vips_error_clear();
    return false;
  }
  return settings_in_xmp(xmp_of(image.image), settings);
}

bool start_vips(const char* program, int threads_per_file, bool verbose) {
  if (VIPS_INIT(program)) return false;
  vips_concurrency_set(threads_per_file);
  // Every file is read once; a cache would only hold memory (and, for
  // --in-place, the old pixels under the same name).
  vips_cache_set_max(0);
  vips_cache_set_max_mem(0);
  g_log_set_handler("VIPS", GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL), vips_log,
                    GINT_TO_POINTER(verbose));
  return true;
}

void set_vips_threads_per_file(int threads) { vips_concurrency_set(threads); }

Probe probe_file(const std::string& path, double max_megapixels) {
  Probe probe;
  const char* loader = vips_foreign_find_load(path.c_str());
  if (!loader) {
    vips_error_clear();
    probe.why = "not a format libvips reads";
    return probe;
  }
  probe.loader = loader;
  probe.format = format_of_loader(probe.loader);
  if (probe.format == ImageFormat::UNKNOWN) {
    judge_other_loader(path, &probe);
    return probe;
  }
  ImageRef image(open_image(path));
  probe.verdict = Probe::Verdict::Refused;
  if (!image.image) {
    probe.why = vips_reason("damaged: libvips cannot read its header");
    return probe;
  }
  probe.width = image.image->Xsize;
  probe.height = image.image->Ysize;
  probe.max_megapixels = max_megapixels;
  probe.why = refusal_of(image.image, max_megapixels);
  if (!probe.why.empty()) return probe;
  describe_coding(path, image.image, &probe);
  probe.verdict = Probe::Verdict::Ready;
  return probe;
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
bool estimate_streamed(const std::string& path, const Probe& probe, Cast* cast, int* width,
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
  *cast = estimate_cast_from_grid_rows(rows.bytes.data(), image->Xsize, image->Ysize, image->Bands)
              .cast;
  return true;
}

// A file decoded whole anyway: its pixels into one buffer, which the
// estimate reads and the adjustment then reads from, in place of *rgb.
bool estimate_in_memory(ImageRef* rgb, const std::string& decode_error, Cast* cast,
                        std::string* why) {
  VipsImage* memory = vips_image_copy_memory(rgb->image);
  if (!memory) {
    *why = failure_text(decode_error);
    return false;
  }
  g_object_unref(rgb->image);
  rgb->image = memory;
  *cast = estimate_cast(static_cast<const uint8_t*>(VIPS_IMAGE_ADDR(memory, 0, 0)), memory->Xsize,
                        memory->Ysize, memory->Bands)
              .cast;
  return true;
}

}  // namespace

bool process_with_vips(const std::string& path, const Probe& probe,
                       const PreparedSettings* prepared, const SaveOptions& options, int fd,
                       int* width, int* height, AutoChoice* chosen, std::string* why) {
  const bool automatic = prepared == nullptr;
  Cast cast;
  int first_width = 0, first_height = 0;
  if (automatic && !probe.decoded_whole &&
      !estimate_streamed(path, probe, &cast, &first_width, &first_height, why))
    return false;
  std::string decode_error;
  ImageRef rgb(decoded_rgb(path, probe, &decode_error, why, width, height));
  if (!rgb.image) return false;
  SaveOptions save = options;
  PreparedPtr own;  // --auto: this file's setting, for as long as the pipeline runs
  if (automatic) {
    if (probe.decoded_whole && !estimate_in_memory(&rgb, decode_error, &cast, why)) return false;
    if (!probe.decoded_whole &&
        (first_width != rgb.image->Xsize || first_height != rgb.image->Ysize)) {
      *why = "it changed while it was read (its size is not what it was a moment before)";
      return false;
    }
    *chosen = auto_choice_for_cast(cast, options.settings.exposure);
    save.settings = chosen->settings;
    own = prepare_settings(save.settings);
    prepared = own.get();
  }
  ImageRef adjusted(adjusted_image(rgb.image, prepared));
  if (!adjusted.image) {
    *why = vips_reason();
    return false;
  }
  ImageRef tagged(tagged_with_settings(adjusted.image, probe, save.settings));
  if (!tagged.image) {
    *why = vips_reason();
    return false;
  }
  VipsTarget* target = vips_target_new_to_descriptor(fd);
  if (!target) {
    *why = vips_reason();
    return false;
  }
  const int failed = save_like_input(tagged.image, target, probe, save);
  g_object_unref(target);
  if (failed) {
    *why = failure_text(decode_error);
    return false;
  }
  return probe.format != ImageFormat::GIF || tag_gif_file(fd, save.settings, why);
}
