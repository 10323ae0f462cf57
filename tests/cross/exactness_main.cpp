// SPDX-License-Identifier: GPL-3.0-or-later
// Exactness checks that need nothing but the pure colour library, so that
// they also run on other processors (aarch64 under qemu in CI):
//   exactness --hashes        prints, per setting, hashes of this build's
//                             reference output over the colour cube
//   exactness --check FILE    compares this build's reference and fast
//                             engine with the hashes in FILE (written by an
//                             x86 build, whose reference is the x87 unit),
//                             and checks the documented examples and counts
// Ends with "N passed, M failed"; exit status 1 on any failure.
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "color/engine/engine.h"
#include "color/transform.h"
#include "colour_cube.h"
#include "parallel.h"

namespace {

int passed = 0, failed = 0;

void check(bool ok, const char* what, double t = 0, int a = 0, int e = 0) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s (t=%.17g a=%d e=%d)\n", what, t, a, e);
  }
}

const TemperatureVals SETTINGS[] = {
    {0.0, 30, 0},
    {0.04, 30, 0},
    {0.04, 60, 0},
    {1.0, 30, 0},
    {-1.0, 89, 50},
    {0.29, 48, 3},
    {-0.55, 21, -9},
    {0.8611802181550765, 3, 0},
    {(1 + 2e-5) / 25, 30, 0},
    {-0.7321, 77, -41},
};

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::vector<uint8_t> engine(const std::vector<uint8_t>& in, const TemperatureVals& s) {
  std::vector<uint8_t> out(in.size());
  const auto prepared = prepare_settings(s);
  in_parallel(in.size() / 3, [&](size_t b, size_t e) {
    process_prepared(*prepared, &in[b * 3], &out[b * 3], e - b, 3);
  });
  return out;
}

// The reference is slow where it is software, so it meets every 5th colour.
constexpr size_t REFERENCE_STRIDE = 5;

void documented_examples() {
  const struct {
    uint8_t in[3];
    TemperatureVals s;
    uint8_t out[3];
  } examples[] = {
      {{68, 32, 130}, {0.0, 30, 0}, {68, 32, 129}},
      {{241, 194, 107}, {0.0, 30, 0}, {241, 193, 107}},
      {{139, 2, 172}, {0.0, 30, 0}, {138, 2, 171}},
      {{128, 128, 128}, {1.0, 30, 0}, {153, 123, 84}},
      {{128, 128, 128}, {-1.0, 30, 0}, {103, 132, 171}},
      {{128, 128, 128}, {0.5, 45, 0}, {145, 122, 110}},
      {{200, 100, 50}, {1.0, 89, 10}, {255, 87, 59}},
      {{10, 200, 30}, {-0.3, 60, -20}, {0, 173, 17}},
  };
  for (const auto& x : examples) {
    uint8_t out[3];
    transform_pixel(x.in, out, make_chroma_shift(x.s.angle), x.s.temperature, x.s.exposure);
    check(std::memcmp(out, x.out, 3) == 0, "documented example", x.s.temperature, x.s.angle,
          x.s.exposure);
  }
  check(angle_radians(78) == 0x1.5c81e15d4af9dp+0, "angle 78 in radians");
  // At the defaults: how many colours keep their value or lose one level.
  const std::vector<uint8_t> all = cube_colours(1);
  const std::vector<uint8_t> out = engine(all, {0.0, 30, 0});
  long unchanged = 0, green_only = 0, blue_only = 0, red_only = 0, red_blue = 0;
  for (size_t i = 0; i < all.size(); i += 3) {
    const bool r = all[i] - out[i] == 1, g = all[i + 1] - out[i + 1] == 1,
               b = all[i + 2] - out[i + 2] == 1;
    const bool r0 = all[i] == out[i], g0 = all[i + 1] == out[i + 1], b0 = all[i + 2] == out[i + 2];
    unchanged += r0 && g0 && b0;
    green_only += r0 && g && b0;
    blue_only += r0 && g0 && b;
    red_only += r && g0 && b0;
    red_blue += r && g0 && b;
  }
  check(unchanged == 8189377 && green_only == 7991444 && blue_only == 426439 &&
            red_only == 160369 && red_blue == 9587,
        "counts over all colours at the defaults");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--hashes") == 0) {
    const std::vector<uint8_t> all = cube_colours(1), sampled = cube_colours(REFERENCE_STRIDE);
    for (const TemperatureVals& s : SETTINGS)
      std::printf("%.17g %d %d %llu %llu\n", s.temperature, s.angle, s.exposure,
                  static_cast<unsigned long long>(fnv1a(reference_of(all, s))),
                  static_cast<unsigned long long>(fnv1a(reference_of(sampled, s))));
    return 0;
  }
  if (argc != 3 || std::strcmp(argv[1], "--check") != 0) {
    std::fprintf(stderr, "usage: %s --hashes | --check FILE\n", argv[0]);
    return 2;
  }
  std::printf("long double has %d significand bits here; the reference uses %s\n", LDBL_MANT_DIG,
              LDBL_MANT_DIG == 64 ? "it" : "the software arithmetic");
  documented_examples();
  std::ifstream in(argv[2]);
  const std::vector<uint8_t> all = cube_colours(1), sampled = cube_colours(REFERENCE_STRIDE);
  TemperatureVals s;
  unsigned long long all_hash = 0, sampled_hash = 0;
  int lines = 0;
  while (in >> s.temperature >> s.angle >> s.exposure >> all_hash >> sampled_hash) {
    ++lines;
    check(fnv1a(engine(all, s)) == all_hash, "fast engine, every colour", s.temperature, s.angle,
          s.exposure);
    check(fnv1a(reference_of(sampled, s)) == sampled_hash, "reference, every fifth colour",
          s.temperature, s.angle, s.exposure);
  }
  check(lines == int(sizeof SETTINGS / sizeof SETTINGS[0]), "hash file complete");
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
