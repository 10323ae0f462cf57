// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/vips/probe.h"

#include <cctype>
#include <cstdio>

#include "batch/vips/image_ref.h"

namespace {

// Decides from a file's header whether it can be processed and how it is coded. probe_file asks
// libvips for a loader, whose name format_of_loader turns into a format; for an unknown one
// judge_other_loader gives the reason. Otherwise the header is opened, refusal_of checks size,
// pages, colour and sample type, and describe_coding runs only on what passed. One Probe is filled
// step by step, so an early return carries what was learned up to there.
ImageFormat format_of_loader(std::string loader) {
  // The cast is needed because std::tolower is undefined for negative values other than EOF, which
  // a plain char can hold.
  for (char& c : loader) c = char(std::tolower(static_cast<unsigned char>(c)));
  // Tested first so that a Magick loader is never taken for one of the formats below, whatever
  // else its name holds.
  if (loader.find("magick") != std::string::npos) return ImageFormat::UNKNOWN;
  if (loader.find("jpeg") != std::string::npos) return ImageFormat::JPEG;
  if (loader.find("png") != std::string::npos) return ImageFormat::PNG;
  if (loader.find("tiff") != std::string::npos) return ImageFormat::TIFF;
  if (loader.find("webp") != std::string::npos) return ImageFormat::WEBP;
  if (loader.find("gif") != std::string::npos) return ImageFormat::GIF;
  return ImageFormat::UNKNOWN;
}

}  // namespace

// A false here does not refuse the file: describe_coding then adds a note that the result is
// written with deflate.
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

std::string above_the_limit(int width, int height, double limit) {
  char text[256];
  // For 20000 x 10000 pixels this prints 200 MP; the sides become doubles before they are
  // multiplied because an int product could overflow.
  std::snprintf(text, sizeof text,
                "it is %d x %d, %.0f MP, above the limit of %g MP (--max-megapixels raises it)",
                width, height, double(width) * double(height) / 1e6, limit);
  return text;
}

namespace {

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
  // The verdict keeps its default, Unrecognised, on this path; a file that could not be opened
  // ends here too.
  probe->why = std::string("libvips reads it (") +
               vips_nickname_find(g_type_from_name(probe->loader.c_str())) +
               ") but this command writes only JPEG, PNG, TIFF, WebP and GIF without GIMP";
}

// Empty when the adjustment can take the image as its header describes it;
// else why not.
std::string refusal_of(VipsImage* image, double max_megapixels) {
  // A size exactly at the limit passes: 10000 x 10000 is accepted with a limit of 100.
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
  switch (image->BandFmt) {
    case VIPS_FORMAT_UCHAR:
    case VIPS_FORMAT_USHORT:
    case VIPS_FORMAT_FLOAT:
      // The empty string is the go-ahead for probe_file; only these three sample types reach it,
      // matching U8, U16 and Float in SampleType.
      return "";
    case VIPS_FORMAT_CHAR:
    case VIPS_FORMAT_SHORT:
      return "its channels are signed integers: convert it to ordinary unsigned ones first";
    default:
      return "its channels are neither 8- or 16-bit integers nor 32-bit floats: convert it to "
             "one of those first";
  }
}

// How the file is coded and decoded, and what its line will say about it.
void describe_coding(const std::string& path, VipsImage* image, Probe* probe) {
  int interlaced = 0;
  if (vips_image_get_typeof(image, "interlaced"))
    vips_image_get_int(image, "interlaced", &interlaced);
  probe->decoded_whole = probe->format == ImageFormat::WEBP || probe->format == ImageFormat::GIF ||
                         (probe->format == ImageFormat::PNG && interlaced);
  probe->coding = read_source_coding(probe->format, path);
  probe->lossy = probe->format == ImageFormat::WEBP && !probe->coding.webp_lossless;
  if (probe->format == ImageFormat::TIFF &&
      !tiff_compression_kept(probe->coding.tiff_compression()))
    probe->coding_note = " (written with deflate compression: libvips does not write its " +
                         tiff_compression_name(probe->coding.tiff_compression_tag) +
                         " compression)";
  // Two bands are gray with alpha. This is tested first, so a palette image loaded with one or two
  // bands is called gray, not indexed.
  if (image->Bands <= 2)
    probe->converted_from = "gray";
  else if (probe->format == ImageFormat::GIF || vips_image_get_typeof(image, "palette-bit-depth"))
    probe->converted_from = "indexed";
}

}  // namespace

Probe probe_file(const std::string& path, double max_megapixels) {
  Probe probe;
  const char* loader = vips_foreign_find_load(path.c_str());
  if (!loader) {
    // libvips' error buffer collects text until it is cleared; what stayed there could turn up in
    // the message of a later failure.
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
  ImageRef image(open_streamed(path));
  // Set before the checks, so each return from here on is a refusal until the last step makes it
  // Ready.
  probe.verdict = Probe::Verdict::Refused;
  if (!image.image) {
    probe.why = vips_reason("damaged: libvips cannot read its header");
    return probe;
  }
  probe.width = image.image->Xsize;
  probe.height = image.image->Ysize;
  probe.bands = image.image->Bands;
  // Other sample types fall to U8 for the moment; refusal_of turns them away just below, so no
  // Ready file carries a wrong type.
  probe.samples = image.image->BandFmt == VIPS_FORMAT_USHORT  ? SampleType::U16
                  : image.image->BandFmt == VIPS_FORMAT_FLOAT ? SampleType::Float
                                                              : SampleType::U8;
  probe.max_megapixels = max_megapixels;
  probe.why = refusal_of(image.image, max_megapixels);
  if (!probe.why.empty()) return probe;
  describe_coding(path, image.image, &probe);
  probe.verdict = Probe::Verdict::Ready;
  return probe;
}
