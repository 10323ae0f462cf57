// SPDX-License-Identifier: GPL-3.0-or-later
// 16-bit PNG and TIFF and 32-bit float TIFF through the libvips route, at
// their own precision: written back in their format and depth, a ramp's
// levels kept, values above 1 kept in floats, nothing changed at
// temperature 0 and exposure 0, and every value as the model's formulas
// give it, evaluated here in long double (for floats, in the non-linear
// values of sRGB, the space of a file without a profile, and back to linear
// light); records and re-runs as for 8-bit files, and --auto.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "auto_cases.h"
#include "batch/record/result_record.h"
#include "batch_support.h"

namespace {

using Long = long double;
const std::string BATCH = QUORVANT_BATCH_PATH;
const TemperatureVals SETTINGS = {0.3, 30, 4};

// The model on one pixel of the 0..1 scale, step by step.
void model(const TemperatureVals& s, const Long in[3], bool clamped, Long out[3]) {
  const Long kr = 0.299L, kg = 0.587L, kb = 0.114L;
  const Long theta = Long(s.angle) / 180.0L * 3.14159265358979323846264338L;
  const Long y = kr * in[0] + kg * in[1] + kb * in[2];
  const Long u = in[2] - y - 50.0L * s.temperature * std::cos(theta) / 255.0L;
  const Long v = in[0] - y + 50.0L * s.temperature * std::sin(theta) / 255.0L;
  const Long y2 = y + Long(s.exposure) / 255.0L;
  const auto clamp = [clamped](Long x) { return clamped ? std::min(1.0L, std::max(0.0L, x)) : x; };
  out[0] = clamp(v + y2);
  out[2] = clamp(u + y2);
  out[1] = clamp((y2 - kr * out[0] - kb * out[2]) / kg);
}

// sRGB's transfer curve, as babl extends it past 1.
Long to_srgb(Long linear) {
  return linear <= 0.0031308L ? 12.92L * linear : 1.055L * std::pow(linear, 1 / 2.4L) - 0.055L;
}
Long from_srgb(Long value) {
  return value <= 0.04045L ? value / 12.92L : std::pow((value + 0.055L) / 1.055L, 2.4L);
}

// A grey ramp of 4096 steps, with a cast (each row moves red and blue
// apart), and, for floats, values up to 4.
Image16 ramp16() {
  Image16 image{4096, 3, 3, {}, ""};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4096; ++x) {
      const int v = x * 16 + 8;
      image.samples.insert(image.samples.end(), {uint16_t(std::min(65535, v + 900 * y)),
                                                 uint16_t(v), uint16_t(std::max(0, v - 700 * y))});
    }
  return image;
}

ImageFloat ramp_float() {
  ImageFloat image{4096, 2, 4, {}, ""};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4096; ++x) {
      const float v = float(x) / 1024.0f;  // 0 to 4, linear light
      image.samples.insert(image.samples.end(), {v * (y ? 1.1f : 1.0f), v, v * 0.9f, 0.75f});
    }
  return image;
}

template <typename Sample>
size_t distinct_levels(const std::vector<Sample>& samples, int bands, int channel, size_t count) {
  std::set<Sample> levels;
  for (size_t i = 0; i < count; ++i) levels.insert(samples[i * size_t(bands) + size_t(channel)]);
  return levels.size();
}

class Precision : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("quorvant-precision-test"); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  CommandRun adjust(const TemperatureVals& s, const std::vector<std::string>& names,
                    const std::string& out) {
    std::vector<std::string> args = {BATCH,
                                     "-t",
                                     shortest_decimal(s.temperature),
                                     "-a",
                                     std::to_string(s.angle),
                                     "-e",
                                     std::to_string(s.exposure),
                                     "-o",
                                     dir + "/" + out};
    for (const std::string& name : names) args.push_back(dir + "/" + name);
    return run_command(args, NO_GIMP, dir);
  }

  std::string dir;
};

TEST_F(Precision, SixteenBitFilesKeepTheirPrecision) {
  const Image16 in = ramp16();
  vips_write(in, dir + "/ramp.png");
  vips_write(in, dir + "/ramp.tif", "[compression=lzw,predictor=horizontal]");
  const CommandRun run = adjust(SETTINGS, {"ramp.png", "ramp.tif"}, "out");
  ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
  for (const char* name : {"ramp.png", "ramp.tif"}) {
    SCOPED_TRACE(name);
    const Image16 out = vips_decode16(dir + "/out/" + name);
    EXPECT_EQ(out.format, "ushort");
    ASSERT_EQ(out.samples.size(), in.samples.size());
    for (int c = 0; c < 3; ++c)
      EXPECT_GE(distinct_levels(out.samples, 3, c, 4096), size_t(0.9 * 4096)) << "channel " << c;
    for (size_t i = 0; i < in.samples.size(); i += 3) {
      const Long pixel[3] = {in.samples[i] / 65535.0L, in.samples[i + 1] / 65535.0L,
                             in.samples[i + 2] / 65535.0L};
      Long expected[3];
      model(SETTINGS, pixel, true, expected);
      for (int c = 0; c < 3; ++c)
        ASSERT_LE(std::fabs(double(out.samples[i + size_t(c)]) - double(expected[c] * 65535.0L)),
                  0.51)
            << "pixel " << i / 3 << " channel " << c;
    }
  }
  // Nothing changes at no temperature and no exposure.
  ASSERT_EQ(adjust({0.0, 30, 0}, {"ramp.png"}, "none").exit_status, 0);
  EXPECT_EQ(vips_decode16(dir + "/none/ramp.png").samples, in.samples);
  // The record, and the same command again skips it.
  TemperatureVals recorded = DEFAULT_VALS;
  EXPECT_TRUE(earlier_run_settings(dir + "/out/ramp.tif", &recorded));
  EXPECT_TRUE(same_settings(recorded, SETTINGS));
  const CommandRun again = adjust(SETTINGS, {"ramp.png", "ramp.tif"}, "out");
  EXPECT_EQ(again.exit_status, 0) << again.output;
  EXPECT_TRUE(contains(again.output, "0 of 2 files done, 0 failed, 2 skipped")) << again.output;
}

TEST_F(Precision, FloatFilesKeepTheirValuesAboveOne) {
  const ImageFloat in = ramp_float();
  vips_write(in, dir + "/ramp.tif");
  const CommandRun run = adjust(SETTINGS, {"ramp.tif"}, "out");
  ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
  const ImageFloat out = vips_decode_float(dir + "/out/ramp.tif");
  EXPECT_EQ(out.format, "float");
  ASSERT_EQ(out.samples.size(), in.samples.size());
  float largest = 0;
  for (size_t i = 0; i < in.samples.size(); i += 4) {
    const Long pixel[3] = {to_srgb(in.samples[i]), to_srgb(in.samples[i + 1]),
                           to_srgb(in.samples[i + 2])};
    Long adjusted[3];
    model(SETTINGS, pixel, false, adjusted);
    for (int c = 0; c < 3; ++c) {
      const double expected = double(from_srgb(adjusted[c]));
      ASSERT_NEAR(out.samples[i + size_t(c)], expected, 2e-5 * std::max(1.0, std::fabs(expected)))
          << "pixel " << i / 4 << " channel " << c;
      largest = std::max(largest, out.samples[i + size_t(c)]);
    }
    ASSERT_EQ(out.samples[i + 3], in.samples[i + 3]) << "alpha";
  }
  EXPECT_GT(largest, 2.0f);
  for (int c = 0; c < 3; ++c)
    EXPECT_GE(distinct_levels(out.samples, 4, c, 4096), size_t(0.9 * 4096)) << "channel " << c;
  ASSERT_EQ(adjust({0.0, 30, 0}, {"ramp.tif"}, "none").exit_status, 0);
  const ImageFloat unchanged = vips_decode_float(dir + "/none/ramp.tif");
  for (size_t i = 0; i < in.samples.size(); ++i)
    ASSERT_NEAR(unchanged.samples[i], in.samples[i], 1e-5 * std::max(1.0f, in.samples[i])) << i;
}

// --auto on a 16-bit photo chooses what it chooses for the photo's 8-bit
// copy: the estimate is made on 8-bit values. The photo is of greys, with a
// little colour in each, under a warm light.
TEST_F(Precision, AutoOnSixteenBitsChoosesWhatTheEightBitCopyGets) {
  const Pixels colours = picture(200, 150, 3, 21);
  Pixels greys = colours;
  for (size_t i = 0; i < greys.bytes.size(); i += 3) {
    const int level = 40 + int(i / 3 % 200) * 180 / 200;
    for (int c = 0; c < 3; ++c)
      greys.bytes[i + size_t(c)] =
          static_cast<unsigned char>(level + colours.bytes[i + size_t(c)] / 32);
  }
  const Pixels photo = lit_by_black_body(greys, 4500);
  Image16 wide{photo.width, photo.height, 3, {}, ""};
  for (const unsigned char b : photo.bytes) wide.samples.push_back(uint16_t(b * 257));
  vips_write(wide, dir + "/photo16.png");
  vips_write(photo, dir + "/photo8.png");
  const CommandRun run =
      run_command({BATCH, "--auto", "-o", dir + "/out", dir + "/photo16.png", dir + "/photo8.png"},
                  NO_GIMP, dir);
  ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
  TemperatureVals wide_setting = DEFAULT_VALS, narrow_setting = DEFAULT_VALS;
  ASSERT_TRUE(earlier_run_settings(dir + "/out/photo16.png", &wide_setting));
  ASSERT_TRUE(earlier_run_settings(dir + "/out/photo8.png", &narrow_setting));
  EXPECT_TRUE(same_settings(wide_setting, narrow_setting))
      << settings_text(wide_setting) << " against " << settings_text(narrow_setting);
}

}  // namespace
