// SPDX-License-Identifier: GPL-3.0-or-later
// One file through libvips: its header read and checked first, then load,
// adjustment and save in one streaming pipeline, into a file of our own.
#pragma once

#include <string>

#include "batch/run/auto_setting.h"
#include "batch/run/naming.h"
#include "batch/formats/source_coding.h"
#include "color/engine/engine.h"
#include "core/settings.h"

// Once per process, before any other call; false when libvips cannot start.
// libvips' own warnings reach stderr only when `verbose`.
bool start_vips(const char* program, int threads_per_file, bool verbose);
// The threads libvips gives each file, once the number of files is known.
void set_vips_threads_per_file(int threads);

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
  std::string converted_from;  // "gray", "indexed" or "" for RGB inputs
  double max_megapixels = 0;   // the limit it was checked against, checked again when decoded
  SourceCoding coding;         // how a WebP or TIFF was compressed: the result is too
  bool decoded_whole = false;  // libvips decodes it whole first: WebP, GIF, interlaced PNG
  std::string coding_note;     // said on the line when that cannot be kept
};

// Reads only the header: nothing is decoded, however large the image claims
// to be. Images above max_megapixels, 16-bit and CMYK images are refused.
Probe probe_file(const std::string& path, double max_megapixels);

// Decodes every pixel (as the adjustment would), so damage is found before
// GIMP is given the file; true when it decodes without a complaint.
bool verify_decodes(const std::string& path, const Probe& probe, std::string* why);

struct SaveOptions {
  int jpeg_quality = 90;
  TemperatureVals settings = DEFAULT_VALS;  // what the result's XMP says it was made with
};

// True when one of libvips' loaders takes the file for its own.
bool libvips_recognises(const std::string& path);

// The settings an earlier run left in the file's XMP, or in an XCF's image
// parasite; false when it has none, or it is neither an XCF nor a file
// libvips reads. Only the header is read.
bool earlier_run_settings(const std::string& path, TemperatureVals* settings);

// Loads, adjusts and writes the result to `fd` (an empty file); false with a
// reason when the decoder, the adjustment or the saver failed. The size is
// that of the file as it is decoded (it may have been replaced since the
// probe), and the pixel limit is checked on it again.
//
// With `prepared` null (--auto) the file's own cast is estimated from the
// pixels the adjustment gets, and the setting that removes it is applied,
// with the exposure of options.settings, and recorded in the result and in
// *chosen. A streamed file is decoded twice for that, the first time keeping
// only the rows the estimate looks at; a file decoded whole is decoded once
// into memory, estimated there and adjusted from there.
bool process_with_vips(const std::string& path, const Probe& probe,
                       const PreparedSettings* prepared, const SaveOptions& options, int fd,
                       int* width, int* height, AutoChoice* chosen, std::string* why);
