// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch command's tests share: running the command, fixtures made
// with libvips and libjpeg's tools, and decoding results independently.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "scratch.h"

struct CommandRun {
  pid_t pid = -1;
  int exit_status = -1;  // 128 + N when ended by signal N
  std::string output, errors;
  std::string scratch;
};

// No GIMP for a test, whether or not one is installed.
const std::vector<std::string> NO_GIMP = {"QUORVANT_GIMP_CONSOLE=/nonexistent"};

bool contains(const std::string& text, const std::string& part);

// The report line for `name` (a path as given), or "".
std::string line_of(const std::string& output, const std::string& name);

// No partial result may survive anything.
void expect_no_partials(const std::string& folder);

// Starts the command (no shell) with extra environment; stdout and stderr
// go to files in `scratch`.
CommandRun start_command(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& scratch);
void wait_command(CommandRun* run);
CommandRun run_command(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& scratch);

// The settings a result's record holds, however the result holds it.
bool earlier_run_settings(const std::string& path, TemperatureVals* settings);

std::string slurp(const std::string& path);

// A PNG chunk as stored, built here byte by byte: length, type, data, CRC.
std::string png_chunk(const char* type, const std::string& data);
void write_bytes(const std::string& path, const std::string& bytes);
std::vector<std::string> folder_names(const std::string& folder);
bool exists(const std::string& path);

struct Pixels {
  int width = 0, height = 0, bands = 0;
  std::vector<unsigned char> bytes;
};

// Decodes with libvips' own loaders (GIMP's decode for lossless formats).
Pixels vips_decode(const std::string& path);
// Decodes a JPEG with `djpeg -dct float` (GIMP's decode).
Pixels djpeg_float(const std::string& path);
// Encodes like GIMP's export, with cjpeg: 4:4:4, integer DCT, optimised.
void cjpeg_like_gimp(const Pixels& pixels, const std::string& path, int quality);

// Writes `pixels` with a libvips saver chosen by the name's extension; `extra`
// is a vips option string such as "[Q=95,interlace]".
void vips_write(const Pixels& pixels, const std::string& path, const std::string& extra = "");

// Samples wider than a byte: 16-bit words or floats, interleaved.
template <typename Sample>
struct WideImage {
  int width = 0, height = 0, bands = 0;
  std::vector<Sample> samples;
  std::string format;  // what libvips loaded it as: "ushort", "float", ...
};
using Image16 = WideImage<uint16_t>;
using ImageFloat = WideImage<float>;

// Writes 16-bit samples (as RGB16) or floats (as scRGB, linear light, which
// libvips gives a float TIFF) with a saver chosen by the extension.
void vips_write(const Image16& image, const std::string& path, const std::string& extra = "");
void vips_write(const ImageFloat& image, const std::string& path, const std::string& extra = "");
Image16 vips_decode16(const std::string& path);
ImageFloat vips_decode_float(const std::string& path);

// `from` cast to signed 16-bit samples, written to `to`.
void vips_write_signed16(const std::string& from, const std::string& to);

// Reads `from` and writes it to `to` with libvips, keeping the metadata;
// with `space`, converted to that colourspace first (e.g. RGB16, CMYK).
void vips_transcode(const std::string& from, const std::string& to, int space = -1);

// A colourful test picture: gradients and noise, deterministic.
Pixels picture(int width, int height, int bands, unsigned seed);

// The pure transform applied to every pixel (alpha kept).
Pixels transformed(const Pixels& in, const TemperatureVals& settings);

// Inputs compressed in the ways results must keep, made by ImageMagick from
// one smooth picture: lossless.webp, lossy.webp, lzw.tif, deflate.tif.
// Returns their paths.
std::vector<std::string> make_coded_inputs(const std::string& folder);

// What is wrong with the results of those inputs (the same names in
// `results`): none when each kept its compression and its pixels, exactly
// for the lossless ones, within 2 levels on average for the lossy WebP.
std::vector<std::string> coding_faults(const std::string& inputs, const std::string& results,
                                       const TemperatureVals& settings);

std::string shell_quote(const std::string& s);
int run_shell(const std::string& command);
