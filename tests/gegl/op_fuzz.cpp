// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes quorvant:temperature's process() through GEGL: random image sizes,
// rectangles (inside, across and outside the image), formats, settings and
// thread counts, every result against the reference transform. Built with
// libFuzzer (QUORVANT_GEGL_LIBFUZZER) by tests/gegl/sanitizers.sh; otherwise
// a main() replays the seed corpus and a fixed run of random inputs, which
// is the CTest entry.
#include <dirent.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "color/transform.h"
#include "core/settings.h"
#include "gegl_run.h"

namespace {

// Reads the fuzzer's bytes as the test's choices, zeros once they run out.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint64_t take(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | (at < size ? data[at++] : 0);
    return v;
  }
};

// Temperatures where the engine changes path or rounding decides: exact
// zero and its signs, the ends of the range, tiny and subnormal values, the
// shift near whole levels, steps of the dialog; anything else from raw bits.
double temperature_from(Input& in) {
  const uint64_t kind = in.take(1) % 8;
  const uint64_t bits = in.take(8);
  switch (kind) {
    case 0: {
      static const double special[] = {0.0,      -0.0, 1.0,  -1.0,         1e-300,   -5e-324,
                                       0x1p-899, 0.04, 0.02, 0.0100000001, 1.0 / 50, 0.9999999};
      return special[bits % (sizeof special / sizeof special[0])];
    }
    case 1: {  // a whole number of levels of shift, give or take an ulp (inside the range:
               // GObject refuses anything beyond it)
      const double t = double(int64_t(bits % 101) - 50) / 50.0;
      return std::fabs(t) == 1.0 ? std::nextafter(t, 0.0)
                                 : std::nextafter(t, (bits >> 8 & 1) ? 2.0 : -2.0);
    }
    case 2:  // a value on the two-digit grid
      return double(int64_t(bits % 201) - 100) / 100.0;
    default: {
      double t;
      std::memcpy(&t, &bits, sizeof t);
      if (!std::isfinite(t)) return double(int64_t(bits % 2000001) - 1000000) / 1e6;
      return std::fmod(t, 1.0);  // within the property's range
    }
  }
}

// The settings the operation documents for a property value: six decimals.
// (GObject refuses NaN before it reaches the operation.)
TemperatureVals meant(double t, int angle, int exposure) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", t);
  return {std::strtod(text, nullptr) + 0.0, angle, exposure};
}

void fail(const char* what, const OpSettings& s, int w, int h, const GeglRectangle& r, int bpp,
          size_t at) {
  std::fprintf(stderr, "%s: t=%.17g a=%d e=%d image %dx%d rect %d,%d %dx%d bpp %d byte %zu\n", what,
               s.temperature, s.angle, s.exposure, w, h, r.x, r.y, r.width, r.height, bpp, at);
  std::abort();
}

int one_input(const uint8_t* data, size_t size) {
  if (!gegl_start()) std::abort();
  Input in{data, size};
  const int width = 1 + int(in.take(2) % 300);
  const int height = 1 + int(in.take(2) % 200);
  GeglRectangle roi;
  roi.x = int(in.take(2) % (width + 40)) - 20;
  roi.y = int(in.take(2) % (height + 40)) - 20;
  roi.width = int(in.take(2) % (width + 20));
  roi.height = int(in.take(2) % (height + 20));
  const int bpp = in.take(1) % 2 ? 4 : 3;
  const int threads = 1 + int(in.take(1) % 16);
  OpSettings s;
  s.temperature = temperature_from(in);
  s.angle = ANGLE_MIN + int(in.take(1) % (ANGLE_MAX - ANGLE_MIN + 1));
  s.exposure = EXPOSURE_MIN + int(in.take(1) % (EXPOSURE_MAX - EXPOSURE_MIN + 1));

  // Pixels: the rest of the input, then a generator seeded by it.
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(bpp));
  std::mt19937 fill(static_cast<uint32_t>(in.take(4)));
  for (uint8_t& byte : pixels) byte = in.at < in.size ? data[in.at++] : uint8_t(fill());

  set_gegl_threads(threads);
  const Babl* format = babl_format(bpp == 4 ? "R'G'B'A u8" : "R'G'B' u8");
  const std::vector<uint8_t> got = run_temperature(pixels, format, width, height, roi, s);
  if (got.size() != size_t(roi.width) * size_t(roi.height) * size_t(bpp))
    fail("size", s, width, height, roi, bpp, got.size());

  const TemperatureVals v = meant(s.temperature, s.angle, s.exposure);
  const ChromaShift shift = make_chroma_shift(v.angle);
  size_t at = 0;
  for (int y = roi.y; y < roi.y + roi.height; ++y)
    for (int x = roi.x; x < roi.x + roi.width; ++x, at += size_t(bpp)) {
      // The operation defines the image's own area only; outside it GEGL
      // leaves transparent black.
      uint8_t expected[4] = {0, 0, 0, 0};
      if (x >= 0 && y >= 0 && x < width && y < height) {
        const uint8_t* source = &pixels[(size_t(y) * width + x) * bpp];
        transform_pixel(source, expected, shift, v.temperature, v.exposure);
        expected[3] = bpp == 4 ? source[3] : 0;
      }
      if (std::memcmp(expected, &got[at], size_t(bpp)) != 0)
        fail("pixel", s, width, height, roi, bpp, at);
    }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return one_input(data, size);
}

#ifndef QUORVANT_GEGL_LIBFUZZER
// Replays the files and folders named on the command line, then
// QUORVANT_FUZZ_RUNS (default 1000) random inputs from a fixed seed.
int main(int argc, char** argv) {
  size_t files = 0;
  auto replay = [&](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    one_input(bytes.data(), bytes.size());
    ++files;
  };
  for (int i = 1; i < argc; ++i) {
    if (DIR* dir = opendir(argv[i])) {
      while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') replay(std::string(argv[i]) + "/" + entry->d_name);
      closedir(dir);
    } else {
      replay(argv[i]);
    }
  }
  const char* runs_text = std::getenv("QUORVANT_FUZZ_RUNS");
  const long runs = runs_text ? std::strtol(runs_text, nullptr, 10) : 1000;
  std::mt19937_64 random(20111);
  for (long r = 0; r < runs; ++r) {
    std::vector<uint8_t> bytes(size_t(random() % 64) + 1);
    for (uint8_t& b : bytes) b = uint8_t(random());
    one_input(bytes.data(), bytes.size());
  }
  std::printf("%zu corpus files and %ld random inputs matched the reference\n", files, runs);
  return 0;
}
#endif
