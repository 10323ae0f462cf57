// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch_support.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "batch/record/read_record.h"
#include "color/transform.h"
#include "process.h"
#include "scratch.h"

namespace {

// The static is set by the first call alone, so libvips starts once per process and a failed start
// makes every later call throw too. The functions below that others can call run this before they
// touch libvips; from_image and read_ppm leave it to their callers.
void ensure_vips() {
  static const bool started = VIPS_INIT("batch-tests") == 0;
  if (!started) throw std::runtime_error("libvips did not start");
}

// Copies the samples out as libvips lays them out: row by row, bands interleaved, no padding. The
// bytes are in the image's own format, so a 16-bit image gives two bytes per sample. The caller
// keeps its reference to `image` and must release it.
Pixels from_image(VipsImage* image) {
  Pixels p;
  p.width = image->Xsize;
  p.height = image->Ysize;
  p.bands = image->Bands;
  size_t size = 0;
  void* memory = vips_image_write_to_memory(image, &size);
  if (!memory) throw std::runtime_error(vips_error_buffer());
  p.bytes.assign(static_cast<unsigned char*>(memory), static_cast<unsigned char*>(memory) + size);
  // libvips allocates this buffer with GLib, so it goes back through g_free, not free or delete.
  g_free(memory);
  return p;
}

// Needs libvips started already. The pixels are copied before it returns, so djpeg_float may
// delete the file straight afterwards.
Pixels read_ppm(const std::string& path) {
  VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
  if (!image) throw std::runtime_error("cannot read " + path);
  Pixels p = from_image(image);
  g_object_unref(image);
  return p;
}

}  // namespace

// Returns while the command still runs, so a test can act on `pid` in between; exit status, output
// and errors are filled in by wait_command. The two file names are fixed, so commands running at
// the same time need a scratch folder each.
CommandRun start_command(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& scratch) {
  CommandRun run;
  run.scratch = scratch;
  run.pid = spawn_program(argv, env, scratch + "/stdout.txt", scratch + "/stderr.txt");
  return run;
}

void wait_command(CommandRun* run) {
  int status = 0;
  // A pid of 0 or less is not passed on, since waitpid would take it to mean a group of children
  // or any child; the exit status then stays -1. A command ended by SIGKILL (9) gives 128 + 9 =
  // 137.
  if (run->pid > 0 && waitpid(run->pid, &status, 0) == run->pid)
    run->exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Read only after the wait, when the command has written all it will.
  run->output = slurp(run->scratch + "/stdout.txt");
  run->errors = slurp(run->scratch + "/stderr.txt");
}

CommandRun run_command(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& scratch) {
  CommandRun run = start_command(argv, env, scratch);
  wait_command(&run);
  return run;
}

// `type` must hold four characters at least, and four are taken. The length counts the data alone,
// while the CRC covers type and data but not the length. An IEND chunk without data is 00 00 00
// 00, "IEND", AE 42 60 82.
std::string png_chunk(const char* type, const std::string& data) {
  std::string c;
  const uint32_t length = uint32_t(data.size());
  // Highest byte first, as PNG stores its numbers: a length of 300 becomes 00 00 01 2C.
  for (int s = 24; s >= 0; s -= 8) c += char((length >> s) & 0xff);
  std::string body = std::string(type, 4) + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  c += body;
  for (int s = 24; s >= 0; s -= 8) c += char((crc >> s) & 0xff);
  return c;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Report lines begin with a counter, so "[1/2] a.png: FAILED" is found by "] a.png: " and comes
// back as "a.png: FAILED", without counter or newline. The bracket before and the colon after keep
// a name from matching inside a longer one. The first match wins.
std::string line_of(const std::string& output, const std::string& name) {
  const size_t at = output.find("] " + name + ": ");
  if (at == std::string::npos) return "";
  // On a last line without a newline, find gives npos and the length becomes huge; substr then
  // stops at the end of the text.
  return output.substr(at + 2, output.find('\n', at) - at - 2);
}

// Looks at the names directly in `folder`, not in its subfolders. A failed check does not end the
// test, so each leftover is reported.
void expect_no_partials(const std::string& folder) {
  for (const std::string& name : folder_names(folder))
    EXPECT_EQ(name.find(".quorvant-partial"), std::string::npos) << folder << "/" << name;
}

// Without a record, `settings` is left untouched, so a caller can fill it with defaults
// beforehand.
bool earlier_run_settings(const std::string& path, TemperatureVals* settings) {
  ResultRecord record;
  if (!earlier_record(path, &record)) return false;
  *settings = record.settings;
  return true;
}

// A file that is missing or cannot be opened gives "", the same as an empty one; callers that must
// tell them apart ask exists() first.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes can be read back at once.
void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Names without their folder, in whatever order the system lists them, hidden files and subfolders
// included. A folder that cannot be opened gives an empty list.
std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

// lstat does not follow links, so a link counts as there even when its target is gone.
bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Opening may read no more than the header; damage further on can then surface in from_image,
// which throws as well.
Pixels vips_decode(const std::string& path) {
  ensure_vips();
  VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
  if (!image) throw std::runtime_error("cannot decode " + path + ": " + vips_error_buffer());
  Pixels p = from_image(image);
  g_object_unref(image);
  return p;
}

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The value is the wait status from system(), not the exit code: on Linux a command that exits
// with 1 gives 256. Compare it with 0 only.
int run_shell(const std::string& command) { return std::system(command.c_str()); }

// The decoded picture lies beside the JPEG for a moment, so that folder must be writable.
Pixels djpeg_float(const std::string& path) {
  const std::string ppm = path + ".float.ppm";
  if (run_shell("djpeg -dct float -outfile " + shell_quote(ppm) + " " + shell_quote(path)) != 0)
    throw std::runtime_error("djpeg failed on " + path);
  ensure_vips();
  Pixels p = read_ppm(ppm);
  unlink(ppm.c_str());
  return p;
}

// `bytes` must hold width x height x bands samples. libvips reads options from the end of a file
// name, which is why `extra` is simply appended to the path.
void vips_write(const Pixels& pixels, const std::string& path, const std::string& extra) {
  ensure_vips();
  VipsImage* image =
      vips_image_new_from_memory_copy(pixels.bytes.data(), pixels.bytes.size(), pixels.width,
                                      pixels.height, pixels.bands, VIPS_FORMAT_UCHAR);
  // Bare memory says nothing about colour, so a copy is tagged before saving: three or four bands
  // as sRGB, one or two as grey, the band left over being alpha.
  VipsImage* tagged = nullptr;
  vips_copy(image, &tagged, "interpretation",
            pixels.bands >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W, nullptr);
  const int failed = vips_image_write_to_file(tagged, (path + extra).c_str(), nullptr);
  g_object_unref(tagged);
  g_object_unref(image);
  if (failed) throw std::runtime_error("cannot write " + path + ": " + vips_error_buffer());
}

namespace {

// `Sample` and `format` must describe the same type, since libvips gets the samples as raw bytes:
// uint16_t goes with USHORT, float with FLOAT.
template <typename Sample>
void write_wide(const WideImage<Sample>& image, VipsBandFormat format,
                VipsInterpretation interpretation, const std::string& path) {
  ensure_vips();
  VipsImage* memory =
      vips_image_new_from_memory_copy(image.samples.data(), image.samples.size() * sizeof(Sample),
                                      image.width, image.height, image.bands, format);
  VipsImage* tagged = nullptr;
  vips_copy(memory, &tagged, "interpretation", interpretation, nullptr);
  const int failed = vips_image_write_to_file(tagged, path.c_str(), nullptr);
  g_object_unref(tagged);
  g_object_unref(memory);
  if (failed) throw std::runtime_error("cannot write " + path + ": " + vips_error_buffer());
}

// Converts whatever the file holds to `Sample`, so success alone does not show that the file was
// that wide; `format` does.
template <typename Sample>
WideImage<Sample> decode_wide(const std::string& path, VipsBandFormat format) {
  ensure_vips();
  VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
  if (!image) throw std::runtime_error("cannot decode " + path + ": " + vips_error_buffer());
  // The format's name is taken from the image before the cast. The cast keeps values as they are:
  // 255 in an 8-bit file stays 255 in 16 bits, and only "uchar" here gives it away.
  WideImage<Sample> decoded{image->Xsize,
                            image->Ysize,
                            image->Bands,
                            {},
                            vips_enum_nick(VIPS_TYPE_BAND_FORMAT, image->BandFmt)};
  VipsImage* cast = nullptr;
  if (vips_cast(image, &cast, format, nullptr)) {
    g_object_unref(image);
    throw std::runtime_error("cannot cast " + path);
  }
  size_t size = 0;
  void* memory = vips_image_write_to_memory(cast, &size);
  // `size` counts bytes, so it is divided to get the number of samples.
  decoded.samples.assign(static_cast<Sample*>(memory),
                         static_cast<Sample*>(memory) + size / sizeof(Sample));
  g_free(memory);
  g_object_unref(cast);
  g_object_unref(image);
  return decoded;
}

}  // namespace

void vips_write(const Image16& image, const std::string& path, const std::string& extra) {
  write_wide(image, VIPS_FORMAT_USHORT,
             image.bands >= 3 ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_GREY16,
             path + extra);
}

void vips_write(const ImageFloat& image, const std::string& path, const std::string& extra) {
  write_wide(image, VIPS_FORMAT_FLOAT, VIPS_INTERPRETATION_scRGB, path + extra);
}

Image16 vips_decode16(const std::string& path) {
  return decode_wide<uint16_t>(path, VIPS_FORMAT_USHORT);
}

ImageFloat vips_decode_float(const std::string& path) {
  return decode_wide<float>(path, VIPS_FORMAT_FLOAT);
}

// The cast clips to the signed range: an unsigned 40000 becomes 32767.
void vips_write_signed16(const std::string& from, const std::string& to) {
  ensure_vips();
  VipsImage* image = vips_image_new_from_file(from.c_str(), nullptr);
  VipsImage* cast = nullptr;
  // The chain stops at the first step that fails, leaving `cast` or `image` null, hence the checks
  // before each release.
  const int failed = !image || vips_cast(image, &cast, VIPS_FORMAT_SHORT, nullptr) ||
                     vips_image_write_to_file(cast, to.c_str(), nullptr);
  if (cast) g_object_unref(cast);
  if (image) g_object_unref(image);
  if (failed) throw std::runtime_error("cannot write " + to + ": " + vips_error_buffer());
}

void cjpeg_like_gimp(const Pixels& pixels, const std::string& path, int quality) {
  const std::string ppm = path + ".in.ppm";
  vips_write(pixels, ppm);
  const std::string command = "cjpeg -quality " + std::to_string(quality) +
                              " -sample 1x1 -optimize -dct int -outfile " + shell_quote(path) +
                              " " + shell_quote(ppm);
  const int status = run_shell(command);
  // Removed before the status is looked at, so a failed cjpeg leaves no input file behind either.
  unlink(ppm.c_str());
  if (status != 0) throw std::runtime_error("cjpeg failed");
}

// `bands` must be 1 to 4: grey, grey with alpha, RGB or RGBA. The same size, bands and seed give
// the same bytes, so tests can make a picture again instead of storing it.
Pixels picture(int width, int height, int bands, unsigned seed) {
  Pixels p{width, height, bands, {}};
  unsigned state = seed * 2654435761u + 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      // Taken from the upper bits, as the low bits of such a generator repeat quickly. The
      // remainder 0 to 22 becomes -11 to 11.
      const int noise = int((state >> 16) % 23) - 11;
      // Red grows to the right, green downwards, and blue falls along the diagonal; at x = 12 of
      // 24, red is 40 + 90 = 130 before noise. Alpha is 0 where 7x + 3y divides by 5, as at (1,
      // 1), and otherwise 60 to 255, so both clear and partly clear pixels occur.
      const int colour[4] = {40 + 180 * x / width + noise, 30 + 200 * y / height - noise,
                             220 - 150 * (x + y) / (width + height) + noise / 2,
                             (x * 7 + y * 3) % 5 == 0 ? 0 : 60 + (x * 13) % 196};
      const int gray_alpha[2] = {colour[0], colour[3]};
      for (int c = 0; c < bands; ++c)
        p.bytes.push_back(static_cast<unsigned char>(
            std::min(255, std::max(0, bands == 2 ? gray_alpha[c] : colour[c]))));
    }
  return p;
}

// Works in place on a copy, so bytes the transform does not write keep their input value. The
// shift depends on the angle alone and is made once for all pixels.
Pixels transformed(const Pixels& in, const TemperatureVals& settings) {
  Pixels out = in;
  const ChromaShift shift = make_chroma_shift(settings.angle);
  for (size_t i = 0; i + size_t(in.bands) <= out.bytes.size(); i += size_t(in.bands))
    transform_pixel(&out.bytes[i], &out.bytes[i], shift, settings.temperature, settings.exposure);
  return out;
}

// Any negative `space` means no conversion; otherwise it is a VipsInterpretation value.
void vips_transcode(const std::string& from, const std::string& to, int space) {
  ensure_vips();
  VipsImage* image = vips_image_new_from_file(from.c_str(), nullptr);
  if (!image) throw std::runtime_error("cannot read " + from + ": " + vips_error_buffer());
  if (space >= 0) {
    VipsImage* converted = nullptr;
    const int failed =
        vips_colourspace(image, &converted, static_cast<VipsInterpretation>(space), nullptr);
    g_object_unref(image);
    if (failed) throw std::runtime_error(vips_error_buffer());
    // The converted image holds its own reference to its source, so the source could be released
    // above, before any pixel is written.
    image = converted;
  }
  const int failed = vips_image_write_to_file(image, to.c_str(), nullptr);
  g_object_unref(image);
  if (failed) throw std::runtime_error("cannot write " + to + ": " + vips_error_buffer());
}

// coded-base.png stays in `folder` but is not among the returned paths. If making it fails, the
// first convert that reads it fails too and throws.
std::vector<std::string> make_coded_inputs(const std::string& folder) {
  const std::string base = shell_quote(folder + "/coded-base.png");
  run_shell("convert -size 128x96 gradient:orange-navy -depth 8 -type TrueColor " + base);
  const std::vector<std::pair<std::string, std::string>> made = {
      {"lossless.webp", "-define webp:lossless=true"},
      {"lossy.webp", "-quality 90"},
      {"lzw.tif", "-compress lzw"},
      {"deflate.tif", "-compress zip"}};
  std::vector<std::string> paths;
  for (const auto& [name, options] : made) {
    paths.push_back(folder + "/" + name);
    if (run_shell("convert " + base + " " + options + " " + shell_quote(paths.back())) != 0)
      throw std::runtime_error("convert could not make " + name);
  }
  return paths;
}

// Expects the names make_coded_inputs gives. Each result is compared with the pure transform of
// its decoded input, and faults are collected rather than thrown, so one call reports on all four
// files.
std::vector<std::string> coding_faults(const std::string& inputs, const std::string& results,
                                       const TemperatureVals& settings) {
  std::vector<std::string> faults;
  // Leaves a small .compression file beside the image it asks about. "[0]" limits the answer to
  // the first image, as identify would otherwise print one for each page.
  const auto compression = [](const std::string& path) {
    const std::string out = path + ".compression";
    run_shell("identify -format %C " + shell_quote(path + "[0]") + " > " + shell_quote(out) +
              " 2>/dev/null");
    return slurp(out);
  };
  for (const std::string name : {"lossless.webp", "lossy.webp", "lzw.tif", "deflate.tif"}) {
    const std::string in = inputs + "/" + name, out = results + "/" + name;
    if (!exists(out)) {
      faults.push_back(name + ": no result");
      continue;
    }
    const Pixels expected = transformed(vips_decode(in), settings);
    const Pixels got = vips_decode(out);
    // The image chunk of a WebP says lossless (VP8L) or lossy ("VP8 ").
    const std::string bytes = slurp(out);
    const bool webp = name.find(".webp") != std::string::npos;
    const bool lossy = name == "lossy.webp";
    // The trailing space matters: "VP8" alone would also match VP8L and the VP8X header.
    if (webp && bytes.find(lossy ? "VP8 " : "VP8L") == std::string::npos)
      faults.push_back(name + ": not written " + (lossy ? "lossy" : "lossless"));
    if (!webp) {
      const std::string kept = compression(out), was = compression(in);
      if (kept != was) faults.push_back(name + ": compression " + kept + ", not " + was);
    }
    // Checked first, because the lossy loop below indexes both buffers by the size of one.
    if (got.bytes.size() != expected.bytes.size()) {
      faults.push_back(name + ": a different size or layout");
    } else if (!lossy && got.bytes != expected.bytes) {
      faults.push_back(name + ": pixels differ from the adjustment");
    } else if (lossy) {
      // The mean difference per sample: 128 x 96 pixels in three bands are 36,864 samples, so the
      // differences may add up to 73,728.
      double error = 0;
      for (size_t i = 0; i < got.bytes.size(); ++i)
        error += std::abs(int(got.bytes[i]) - int(expected.bytes[i]));
      if (error / double(got.bytes.size()) > 2.0)
        faults.push_back(name + ": " + std::to_string(error / double(got.bytes.size())) +
                         " levels off on average");
    }
  }
  return faults;
}
