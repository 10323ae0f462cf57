// SPDX-License-Identifier: GPL-3.0-or-later
#include "precision_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <set>
#include <sstream>
#include <tuple>

#include "color/transform.h"
#include "scratch.h"

namespace {

constexpr int RAMP = 4096;
constexpr size_t ROW = size_t(RAMP) * 3;

std::vector<double> doubles(const std::string& path) {
  const std::string raw = read_file(path);
  std::vector<double> values(raw.size() / sizeof(double));
  std::memcpy(values.data(), raw.data(), values.size() * sizeof(double));
  return values;
}

bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}
bool integer_precision(const std::string& nick) { return nick[0] == 'u'; }
bool exact_path(const std::string& nick) {
  return nick == "u8-non-linear" || nick == "u8-perceptual";
}
bool linear(const std::string& nick) {
  return nick.find("non-linear") == std::string::npos &&
         nick.find("perceptual") == std::string::npos;
}

// One step of the precision, on the 0..1 scale of the image's own encoding
// (relative above 1): the samples' step for 8 and 16 bits; for 32-bit
// integers, float and double the identity's bound (the model works in
// float there); half's step at 1.
double step_of(const std::string& nick) {
  if (starts_with(nick, "u8")) return 1.0 / 255;
  if (starts_with(nick, "u16")) return 1.0 / 65535;
  if (starts_with(nick, "u32")) return 1e-5;
  if (starts_with(nick, "half")) return 1.0 / 1024;
  return 1e-5;
}

// The step allowed for a value: the precision's, but for values above 1 in
// float images in linear light, where babl's float conversions from and to
// non-linear light (what GIMP converts with, before the model sees a value
// and after) lose up to 1e-4 of the value by themselves: 9e-5 on the 0..4
// ramp at temperature 0.
double allowed_step(const std::string& nick, long double value) {
  const bool converted_float =
      !integer_precision(nick) && !starts_with(nick, "half") && linear(nick);
  return converted_float && std::fabs(value) > 1 ? 1e-4 : step_of(nick);
}

// The sRGB curve, as GIMP's built-in sRGB space has it, mirrored below 0.
long double to_linear(long double v) {
  const long double a = std::fabs(v);
  const long double l = a <= 0.04045L ? a / 12.92L : std::pow((a + 0.055L) / 1.055L, 2.4L);
  return v < 0 ? -l : l;
}
long double to_non_linear(long double v) {
  const long double a = std::fabs(v);
  const long double n = a <= 0.0031308L ? a * 12.92L : 1.055L * std::pow(a, 1 / 2.4L) - 0.055L;
  return v < 0 ? -n : n;
}

long double clamp01(long double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

}  // namespace

void model_on_unit_scale(const double* in, long double* out, const TemperatureVals& s,
                         bool clamped) {
  const long double pi = 3.14159265358979323846264338327950288L;
  const long double r = in[0], g = in[1], b = in[2];
  long double y = 0.299L * r + 0.587L * g + 0.114L * b;
  long double u = b - y, v = r - y;
  const long double angle = s.angle * pi / 180;
  u -= 50 * static_cast<long double>(s.temperature) * std::cos(angle) / 255;
  v += 50 * static_cast<long double>(s.temperature) * std::sin(angle) / 255;
  y += s.exposure / 255.0L;
  long double r2 = v + y, b2 = u + y;
  if (clamped) r2 = clamp01(r2), b2 = clamp01(b2);
  long double g2 = (y - 0.299L * r2 - 0.114L * b2) / 0.587L;
  if (clamped) g2 = clamp01(g2);
  out[0] = r2, out[1] = g2, out[2] = b2;
}

namespace {

// Distance in steps of the precision, relative above 1.
double steps_apart(long double got, long double expected, double step) {
  const long double scale = std::max<long double>(1, std::fabs(expected));
  return static_cast<double>(std::fabs(got - expected) / scale / step);
}

size_t distinct_pixels(const std::vector<double>& values, size_t from, size_t count) {
  std::set<std::tuple<double, double, double>> seen;
  for (size_t p = 0; p < count; ++p) {
    const double* v = &values[(from + p) * 3];
    seen.emplace(v[0], v[1], v[2]);
  }
  return seen.size();
}

// The farthest a result lies from what it should be, in steps, and where.
struct Farthest {
  double steps = 0;
  size_t at = 0;  // the value's index: pixel * 3 + channel
  double got = 0, expected = 0;
  void take(double got_value, long double expected_value, double step, size_t index) {
    const double apart = steps_apart(got_value, expected_value, step);
    if (apart > steps) *this = {apart, index, got_value, double(expected_value)};
  }
};

std::ostream& operator<<(std::ostream& out, const Farthest& f) {
  return out << f.steps << " steps at row " << f.at / ROW << ", pixel " << f.at % ROW / 3
             << ", channel " << f.at % 3 << ": " << f.got << " for " << f.expected;
}

// How far `out` lies from the model's result on `in` (R'G'B' values), in
// the image's own encoding: on 8-bit non-linear and perceptual images the
// exact 8-bit model's, else the precise model's.
Farthest model_error(const std::string& nick, const std::vector<double>& in,
                     const std::vector<double>& out, const TemperatureVals& s) {
  Farthest farthest;
  const ChromaShift shift = make_chroma_shift(s.angle);
  for (size_t p = 0; p < in.size() / 3; ++p) {
    long double expected[3];
    if (exact_path(nick)) {
      uint8_t bytes[3], adjusted[3];
      for (int c = 0; c < 3; ++c) bytes[c] = static_cast<uint8_t>(std::lround(in[p * 3 + c] * 255));
      transform_pixel(bytes, adjusted, shift, s.temperature, s.exposure);
      for (int c = 0; c < 3; ++c) expected[c] = adjusted[c] / 255.0L;
    } else {
      model_on_unit_scale(&in[p * 3], expected, s, integer_precision(nick));
    }
    for (int c = 0; c < 3; ++c) {
      const long double own = linear(nick) ? to_linear(expected[c]) : expected[c];
      farthest.take(out[p * 3 + c], own, allowed_step(nick, own), p * 3 + c);
    }
  }
  return farthest;
}

// The photo's 8-bit bytes as the model makes them at the precision (clamped
// or open), rounded to 8 bits.
std::vector<unsigned char> photo_by_model(const Fixture& photo, const TemperatureVals& s,
                                          bool clamped) {
  std::vector<unsigned char> bytes(photo.bytes.size());
  for (size_t p = 0; p < bytes.size() / 3; ++p) {
    double unit[3];
    long double adjusted[3];
    for (int c = 0; c < 3; ++c) unit[c] = photo.bytes[p * 3 + c] / 255.0;
    model_on_unit_scale(unit, adjusted, s, clamped);
    for (int c = 0; c < 3; ++c)
      bytes[p * 3 + c] = static_cast<unsigned char>(std::lround(clamp01(adjusted[c]) * 255));
  }
  return bytes;
}

int levels_apart(const std::string& got, const std::vector<unsigned char>& expected) {
  int farthest = 0;
  for (size_t i = 0; i < expected.size() && i < got.size(); ++i)
    farthest = std::max(farthest, std::abs(int(uint8_t(got[i])) - int(expected[i])));
  return farthest;
}

}  // namespace

std::vector<std::string> table_precisions(const std::string& out_dir) {
  std::istringstream in(read_file(out_dir + "/precisions"));
  std::vector<std::string> nicks;
  for (std::string nick; in >> nick;) nicks.push_back(nick);
  return nicks;
}

void check_precision_table(const std::string& out_dir, const std::string& way, const Fixture& photo,
                           const TemperatureVals& s) {
  const std::vector<std::string> nicks = table_precisions(out_dir);
  EXPECT_GE(nicks.size(), 18u) << "GIMP 3's precisions: 8/16/32-bit integer, half, float, double";
  std::printf("%-18s %9s %9s %8s %10s %6s %6s\n", way.c_str(), "levels", "max 0..4", "steps",
              "identity", "exact", "model");
  const std::vector<unsigned char> exact = expected_bytes(photo, s);
  for (const std::string& nick : nicks) {
    SCOPED_TRACE(way + " at " + nick);
    const std::string key = out_dir + "/" + way + "-" + nick;
    EXPECT_EQ(read_file(key + "-status"), "success success success");
    const std::vector<double> in = doubles(key + "-in"), own = doubles(key + "-in-own"),
                              out = doubles(key + "-out"), identity = doubles(key + "-identity");
    ASSERT_EQ(in.size(), 3 * ROW);
    ASSERT_EQ(own.size(), 3 * ROW);
    ASSERT_EQ(out.size(), 3 * ROW);
    ASSERT_EQ(identity.size(), 3 * ROW);
    const Farthest errors = model_error(nick, in, out, s);
    EXPECT_LE(errors.steps, 1.0) << "from the model: " << errors;

    // The grey ramp's levels, as the image holds them before and after.
    const size_t held = distinct_pixels(own, 0, RAMP), kept = distinct_pixels(out, 0, RAMP);
    EXPECT_GE(kept * 10, held * 9) << kept << " of " << held << " levels";

    // The ramp to 4.0: float precisions keep what lies above 1.
    double largest = 0;
    for (size_t i = ROW; i < 2 * ROW; ++i)
      largest = std::max(largest, double(linear(nick) ? to_non_linear(out[i]) : out[i]));
    if (!integer_precision(nick)) {
      EXPECT_GT(largest, 2.0);
    }

    // Unchanged, but for the exact 8-bit model's own loss of a level.
    Farthest identity_error;
    if (exact_path(nick)) {
      identity_error = model_error(nick, in, identity, {0.0, s.angle, 0});
      EXPECT_LE(identity_error.steps, 0.01)
          << "the exact model at temperature 0: " << identity_error;
    } else {
      for (size_t i = 0; i < own.size(); ++i)
        identity_error.take(identity[i], own[i], std::max(1e-5, allowed_step(nick, own[i])), i);
      EXPECT_LE(identity_error.steps, 1.0) << "at temperature 0: " << identity_error;
    }

    // The photo: as the model makes it at this precision, and against the
    // exact 8-bit result. A photo converted to 8-bit linear has lost
    // levels in the shadows before any adjustment: there neither holds.
    const std::string photo_bytes = read_file(key + "-photo");
    ASSERT_EQ(photo_bytes.size(), exact.size());
    const int from_exact = levels_apart(photo_bytes, exact);
    const int from_model =
        levels_apart(photo_bytes, photo_by_model(photo, s, integer_precision(nick)));
    if (exact_path(nick)) {
      EXPECT_EQ(from_exact, 0) << "the exact 8-bit bytes";
    } else if (nick != "u8-linear") {
      EXPECT_LE(from_model, 1) << "levels from the model at this precision";
      if (integer_precision(nick)) {
        EXPECT_LE(from_exact, 2) << "levels from the exact 8-bit result";
      }
    }

    std::printf("%-18s %4zu/%-4zu %9.4f %8.3f %10.2g %6d %6d\n", nick.c_str(), kept, held, largest,
                errors.steps,
                std::fabs(identity_error.got - identity_error.expected) /
                    std::max(1.0, std::fabs(identity_error.expected)),
                from_exact, from_model);
  }
  std::fflush(stdout);
}

void check_ways_agree(const std::string& out_dir, const std::string& way,
                      const std::string& other_way) {
  std::printf("%s against %s, steps apart (out, identity), photo levels apart\n", way.c_str(),
              other_way.c_str());
  for (const std::string& nick : table_precisions(out_dir)) {
    SCOPED_TRACE(way + " and " + other_way + " at " + nick);
    double worst[2] = {0, 0};
    const char* cases[2] = {"-out", "-identity"};
    for (int k = 0; k < 2; ++k) {
      const std::vector<double> a = doubles(out_dir + "/" + way + "-" + nick + cases[k]);
      const std::vector<double> b = doubles(out_dir + "/" + other_way + "-" + nick + cases[k]);
      ASSERT_EQ(a.size(), b.size());
      for (size_t i = 0; i < a.size(); ++i)
        worst[k] = std::max(worst[k], steps_apart(a[i], b[i], step_of(nick)));
      EXPECT_LE(worst[k], 1.0) << cases[k];
    }
    const std::string a = read_file(out_dir + "/" + way + "-" + nick + "-photo");
    const std::string b = read_file(out_dir + "/" + other_way + "-" + nick + "-photo");
    ASSERT_EQ(a.size(), b.size());
    int levels = 0;
    for (size_t i = 0; i < a.size(); ++i)
      levels = std::max(levels, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
    EXPECT_LE(levels, 1) << "photo";
    std::printf("%-16s %9.3f %9.3f %4d\n", nick.c_str(), worst[0], worst[1], levels);
  }
  std::fflush(stdout);
}
