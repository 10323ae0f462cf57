// SPDX-License-Identifier: GPL-3.0-or-later
// A file's header read by libvips and checked, before anything is decoded:
// whether this route can take it, and how it was coded.
#pragma once

#include <vips/vips.h>

#include <string>

#include "batch/formats/image_format.h"
#include "batch/formats/source_coding.h"
#include "color/adjustment.h"

struct Probe {
  enum class Verdict {
    Ready,         // this path can do it
    Unrecognised,  // no libvips loader knows it, or we cannot write its format
    Refused,       // libvips knows the format and refused the file: why says why
  };
  Verdict verdict = Verdict::Unrecognised;
  std::string why;
  std::string loader;  // libvips' name for its loader
  ImageFormat format = ImageFormat::UNKNOWN;
  int width = 0, height = 0;
  int bands = 0;                        // as the file holds them (gray ones become RGB)
  SampleType samples = SampleType::U8;  // 8-bit, 16-bit, or float (linear light)
  std::string converted_from;           // "gray", "indexed" or "" for RGB inputs
  double max_megapixels = 0;   // the limit it was checked against, checked again when decoded
  SourceCoding coding;         // how a WebP or TIFF was compressed: the result is too
  bool decoded_whole = false;  // libvips decodes it whole first: WebP, GIF, interlaced PNG
  bool lossy = false;          // a lossy WebP, whose decoder holds less than a lossless one's
  std::string coding_note;     // said on the line when that cannot be kept
};

// Reads only the header: nothing is decoded, however large the image claims
// to be. Images above max_megapixels, CMYK images and samples other than
// 8- and 16-bit integers and floats are refused.
Probe probe_file(const std::string& path, double max_megapixels);

// "it is W x H, N MP, above the limit of L MP (...)".
std::string above_the_limit(int width, int height, double limit);

// The TIFF compressions libvips writes.
bool tiff_compression_kept(TiffCompression kind);
