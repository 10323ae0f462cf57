// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/vips/save.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "batch/formats/byte_source.h"
#include "batch/vips/image_ref.h"

namespace {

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
      const VipsForeignTiffPredictor predictor =
          probe.coding.tiff_float_predictor && probe.samples == SampleType::Float
              ? VIPS_FOREIGN_TIFF_PREDICTOR_FLOAT
          : probe.coding.tiff_horizontal_predictor || !kept ? VIPS_FOREIGN_TIFF_PREDICTOR_HORIZONTAL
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

bool spliced_by_us(ImageFormat format) {
  return format == ImageFormat::JPEG || format == ImageFormat::GIF;
}

// A new reference to `image` whose XMP is what its saver is to write: the
// result's packet, or none where it is spliced in afterwards.
VipsImage* with_xmp_for_saver(VipsImage* image, const Probe& probe, const FileXmp& xmp) {
  VipsImage* copy = nullptr;
  if (vips_copy(image, &copy, nullptr)) return nullptr;
  vips_image_remove(copy, VIPS_META_XMP_NAME);
  if (!spliced_by_us(probe.format) && !xmp.packet.empty())
    vips_image_set_blob_copy(copy, VIPS_META_XMP_NAME, xmp.packet.data(), xmp.packet.size());
  return copy;
}

bool write_all_at_start(int fd, const std::string& data, std::string* why) {
  for (size_t written = 0; written < data.size();) {
    const ssize_t n = pwrite(fd, data.data() + written, data.size() - written, off_t(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *why = std::string("cannot write its XMP: ") + std::strerror(errno);
      return false;
    }
    written += size_t(n);
  }
  if (ftruncate(fd, off_t(data.size())) != 0) {
    *why = std::string("cannot write its XMP: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// The finished file in `fd` given `xmp`, its image data untouched.
bool splice_xmp(int fd, ImageFormat format, const FileXmp& xmp, std::string* why) {
  std::string file, tagged;
  const ByteSource written = descriptor_source(fd);
  if (!written.read(0, size_t(written.size), &file)) {
    *why = std::string("cannot read the result back: ") + std::strerror(errno);
    return false;
  }
  if (!file_with_xmp(format, file, xmp, &tagged, why)) {
    *why = "cannot add its XMP: " + *why;
    return false;
  }
  return write_all_at_start(fd, tagged, why);
}

}  // namespace

bool save_result(VipsImage* image, const Probe& probe, const SaveOptions& options,
                 const FileXmp& xmp, int fd, const std::string& decode_error, std::string* why) {
  ImageRef tagged(with_xmp_for_saver(image, probe, xmp));
  if (!tagged.image) {
    *why = vips_reason();
    return false;
  }
  VipsTarget* target = vips_target_new_to_descriptor(fd);
  if (!target) {
    *why = vips_reason();
    return false;
  }
  const int failed = save_like_input(tagged.image, target, probe, options);
  g_object_unref(target);
  if (failed) {
    *why = failure_text(decode_error);
    return false;
  }
  return !spliced_by_us(probe.format) || splice_xmp(fd, probe.format, xmp, why);
}
