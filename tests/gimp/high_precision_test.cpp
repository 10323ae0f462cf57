// SPDX-License-Identifier: GPL-3.0-or-later
// Images above 8 bits in GIMP 2.10, one of each kind of precision GIMP
// offers: adjusted at their own precision, not reduced to 8 bits. On one
// layer each: a 4096-step grey ramp on 0..1 (its levels kept), a ramp to
// 4.0 (float images keep what lies above 1), 8-bit colours (the result
// within two levels of the exact 8-bit path's) and colours beyond 0..1.
// Temperature 0 and exposure 0 give the image back; any other setting gives
// what the formulas, evaluated here, give. The trace names 3 or 4 channels
// whatever the bytes, the render is an undo step, and the finders read the
// 8-bit copy of the pixels. The cases run in the scripted session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "color/transform.h"
#include "fixtures.h"
#include "precise_oracle.h"
#include "scripted_session.h"
#include "trace_blocks.h"

namespace {

struct PrecisionCase {
  const char* name;
  const char* precision;  // Script-Fu's name of the GimpPrecision
  bool linear;            // samples in linear light
  bool floating;          // float samples: nothing is clamped
  int channels;
  // How far a sample may lie from the evaluation: the format's own
  // rounding, and the float arithmetic's and babl's curve's (relative).
  Long quantum;
  Long relative;
  int width;  // each case its own, so that its trace is told apart
};

const PrecisionCase CASES[] = {
    {"u16-gamma", "PRECISION-U16-GAMMA", false, false, 4, 1 / 65535.0L, 2e-6L, 96},
    {"u16-linear", "PRECISION-U16-LINEAR", true, false, 3, 1 / 65535.0L, 4e-6L, 97},
    {"u32-gamma", "PRECISION-U32-GAMMA", false, false, 3, 0, 2e-6L, 98},
    {"half-gamma", "PRECISION-HALF-GAMMA", false, true, 3, 0, 1 / 1024.0L, 99},
    {"float-gamma", "PRECISION-FLOAT-GAMMA", false, true, 3, 0, 2e-6L, 100},
    {"float-linear", "PRECISION-FLOAT-LINEAR", true, true, 4, 0, 4e-6L, 101},
    {"double-linear", "PRECISION-DOUBLE-LINEAR", true, true, 3, 0, 4e-6L, 102},
};

const TemperatureVals IDENTITY = {0.0, 30, 0};
const TemperatureVals ADJUSTED = {0.3, 30, 12};

// Where each part of a layer lies, in pixels from the first.
constexpr int RAMP = 0, STEPS = 4096, HIGH_RAMP = RAMP + STEPS, FROM_8_BITS = HIGH_RAMP + STEPS;
const Fixture EIGHT_BIT_COLOURS = make_fixture(32, 16, 3, 7);
const int BEYOND = FROM_8_BITS + EIGHT_BIT_COLOURS.width * EIGHT_BIT_COLOURS.height;
constexpr int BEYOND_COUNT = 64;
const int PIXELS = BEYOND + BEYOND_COUNT;

int height_of(const PrecisionCase& c) { return (PIXELS + c.width - 1) / c.width; }
size_t samples_of(const PrecisionCase& c) {
  return size_t(c.width) * height_of(c) * size_t(c.channels);
}

// The babl format the samples are written and read in: float, in the
// image's own encoding, so that every sample of the layer is held exactly
// (or, for 32-bit integers and doubles, to float's precision).
std::string format_of(const PrecisionCase& c) {
  return std::string(c.linear ? "RGB" : "R'G'B'") + (c.channels == 4 ? "A" : "") + " float";
}

std::vector<float> layer_samples(const PrecisionCase& c) {
  std::vector<float> samples(samples_of(c), 0.5f);
  std::mt19937 generator(5);
  std::uniform_real_distribution<float> beyond(-0.25f, 3.0f), alpha(0.0f, 1.0f);
  for (int i = 0; i < c.width * height_of(c); ++i) {
    float* pixel = &samples[size_t(i) * c.channels];
    if (i < HIGH_RAMP) {
      std::fill(pixel, pixel + 3, float(i - RAMP) / (STEPS - 1));
    } else if (i < FROM_8_BITS) {
      std::fill(pixel, pixel + 3, 4.0f * float(i - HIGH_RAMP) / (STEPS - 1));
    } else if (i < BEYOND) {
      for (int k = 0; k < 3; ++k) {
        const Long value = EIGHT_BIT_COLOURS.bytes[size_t(i - FROM_8_BITS) * 3 + k] / 255.0L;
        pixel[k] = float(c.linear ? to_linear(value) : value);
      }
    } else if (i < BEYOND + BEYOND_COUNT) {
      for (int k = 0; k < 3; ++k) pixel[k] = beyond(generator);
    }
    if (c.channels == 4) pixel[3] = alpha(generator);
  }
  return samples;
}

std::string file_of(const std::string& profile, const PrecisionCase& c, const char* part) {
  return profile + "/" + c.name + "-" + part + ".raw";
}

std::vector<float> read_samples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// A point in the 8-bit colours, for the neutral finder.
std::pair<int, int> neutral_point(const PrecisionCase& c) {
  const int at = FROM_8_BITS + 200;
  return {at % c.width, at / c.width};
}

std::string case_script(const std::string& profile, const PrecisionCase& c) {
  std::ofstream(file_of(profile, c, "input"), std::ios::binary)
      .write(reinterpret_cast<const char*>(layer_samples(c).data()),
             std::streamsize(samples_of(c) * sizeof(float)));
  const std::string name = c.name, format = "\"" + format_of(c) + "\"";
  const auto [x, y] = neutral_point(c);
  const std::string neutral = " " + std::to_string(x) + " " + std::to_string(y) + " 3";
  std::ostringstream s;
  s << "(catch (emit \"case-error\" \"" << name << "\")\n"
    << " (let* ((image (car (gimp-image-new-with-precision " << c.width << " " << height_of(c)
    << " RGB " << c.precision << ")))\n"
    << "        (layer (car (gimp-layer-new image " << c.width << " " << height_of(c)
    << (c.channels == 4 ? " RGBA-IMAGE" : " RGB-IMAGE") << " \"precise\" 100 LAYER-MODE-NORMAL)))\n"
    << "        (raw-file (lambda (part) (string-append qt-dir \"/" << name
    << "-\" part \".raw\"))))\n"
    << "  (gimp-image-insert-layer image layer 0 0)\n"
    << "  (quorvant-test-pixels-set RUN-NONINTERACTIVE layer " << format
    << " (raw-file \"input\"))\n"
    << "  (quorvant-test-pixels-get RUN-NONINTERACTIVE layer " << format
    << " (raw-file \"stored\"))\n"
    << "  (gimp-image-clean-all image)\n"
    // The finders on the image and on its copy converted to 8 bits.
    << "  (let* ((copy (car (gimp-image-duplicate image)))\n"
    << "         (copied (car (gimp-image-get-active-layer copy))))\n"
    << "   (gimp-image-convert-precision copy PRECISION-U8-GAMMA)\n"
    << "   (emit-found \"" << name << "-auto-8-bit\" (lambda () (quorvant-temperature-auto "
    << "RUN-NONINTERACTIVE copy copied)))\n"
    << "   (emit-found \"" << name << "-neutral-8-bit\" (lambda () (quorvant-temperature-neutral "
    << "RUN-NONINTERACTIVE copy copied" << neutral << ")))\n"
    << "   (gimp-image-delete copy))\n"
    << "  (emit-found \"" << name << "-auto\" (lambda () (quorvant-temperature-auto "
    << "RUN-NONINTERACTIVE image layer)))\n"
    << "  (emit-found \"" << name << "-neutral\" (lambda () (quorvant-temperature-neutral "
    << "RUN-NONINTERACTIVE image layer" << neutral << ")))\n"
    << "  (quorvant-temperature RUN-NONINTERACTIVE image layer 0 30 0)\n"
    << "  (quorvant-test-pixels-get RUN-NONINTERACTIVE layer " << format
    << " (raw-file \"identity\"))\n"
    << "  (gimp-image-clean-all image)\n"
    << "  (quorvant-temperature RUN-NONINTERACTIVE image layer " << ADJUSTED.temperature << " "
    << ADJUSTED.angle << " " << ADJUSTED.exposure << ")\n"
    << "  (emit \"" << name << "-dirty\" (car (gimp-image-is-dirty image)))\n"
    << "  (quorvant-test-pixels-get RUN-NONINTERACTIVE layer " << format
    << " (raw-file \"adjusted\"))\n"
    << "  (gimp-image-delete image)))\n";
  return s.str();
}

class HighPrecision : public ::testing::TestWithParam<PrecisionCase> {
 protected:
  void SetUp() override {
    const ScriptedSession& session = scripted_session();
    ASSERT_TRUE(session.result.finished) << session.result.errors;
    ASSERT_EQ(session.result.emitted.count("case-error"), 0u) << session.result.errors;
    const PrecisionCase& c = GetParam();
    stored = read_samples(file_of(session.profile, c, "stored"));
    identity = read_samples(file_of(session.profile, c, "identity"));
    adjusted = read_samples(file_of(session.profile, c, "adjusted"));
    for (const std::vector<float>* samples : {&stored, &identity, &adjusted})
      ASSERT_EQ(samples->size(), samples_of(c));
  }

  static std::string one(const std::string& key) {
    return first_emitted(scripted_session().result.emitted, key);
  }

  // Distinct colours among the ramp's pixels.
  size_t ramp_levels(const std::vector<float>& samples) const {
    const int channels = GetParam().channels;
    std::set<std::vector<float>> levels;
    for (int i = RAMP; i < RAMP + STEPS; ++i)
      levels.insert({&samples[size_t(i) * channels], &samples[size_t(i) * channels + 3]});
    return levels.size();
  }

  std::vector<float> stored, identity, adjusted;
};

TEST_P(HighPrecision, EachRenderTracesItsChannelsAndIsAnUndoStep) {
  const PrecisionCase& c = GetParam();
  const std::vector<TraceBlock> blocks = trace_blocks(scripted_session().result.output);
  const long renders = std::count_if(blocks.begin(), blocks.end(), [&c](const TraceBlock& b) {
    return b.channels == c.channels && b.x == 0 && b.y == 0 && b.w == c.width &&
           b.h == height_of(c);
  });
  EXPECT_EQ(renders, 2);
  EXPECT_EQ(one(std::string(c.name) + "-dirty"), "1");
}

TEST_P(HighPrecision, TemperatureZeroAndExposureZeroGiveTheImageBack) {
  const int channels = GetParam().channels;
  Long largest = 0;
  for (size_t k = 0; k < stored.size(); ++k) {
    const Long error = std::fabs(Long(identity[k]) - stored[k]) / std::max(1.0L, Long(stored[k]));
    largest = std::max(largest, error);
    if (channels == 4 && k % 4 == 3) {
      EXPECT_EQ(identity[k], stored[k]) << "alpha at " << k / 4;
    }
  }
  EXPECT_LE(largest, 1e-5L);
  std::cout << GetParam().name << ": identity within " << double(largest) << "\n";
}

TEST_P(HighPrecision, TheRampKeepsItsLevels) {
  const size_t before = ramp_levels(stored), after = ramp_levels(adjusted);
  EXPECT_GE(after, before * 9 / 10) << before << " levels before";
  // 16 bits hold every step of the ramp, before and after.
  if (GetParam().quantum == 1 / 65535.0L) {
    EXPECT_EQ(after, size_t(STEPS));
  }
  std::cout << GetParam().name << ": " << after << " of " << before << " levels kept\n";
}

TEST_P(HighPrecision, FloatImagesKeepWhatLiesAboveOne) {
  const PrecisionCase& c = GetParam();
  float largest = 0;
  for (int i = HIGH_RAMP; i < HIGH_RAMP + STEPS; ++i)
    for (int k = 0; k < 3; ++k) largest = std::max(largest, adjusted[size_t(i) * c.channels + k]);
  // The ramp's top, 4.0, raised by the exposure; integer samples end at 1.
  if (c.floating)
    EXPECT_GT(largest, 4.0f);
  else
    EXPECT_EQ(largest, 1.0f);
  std::cout << c.name << ": largest value " << largest << "\n";
}

TEST_P(HighPrecision, ValuesFollowTheFormulas) {
  const PrecisionCase& c = GetParam();
  Long largest = 0;
  for (int i = 0; i < c.width * height_of(c); ++i) {
    const float* in = &identity[size_t(i) * c.channels];
    const float* out = &adjusted[size_t(i) * c.channels];
    const Long pixel[3] = {in[0], in[1], in[2]};
    Long want[3];
    expected_pixel(ADJUSTED, pixel, c.linear, !c.floating, want);
    for (int k = 0; k < 3; ++k) {
      const Long error = std::fabs(out[k] - want[k]);
      const Long allowed = c.quantum + c.relative * std::max(1.0L, std::fabs(want[k]));
      EXPECT_LE(error, allowed) << "pixel " << i << " channel " << k << ": " << out[k] << " for "
                                << double(want[k]);
      largest = std::max(largest, error / std::max(1.0L, std::fabs(want[k])));
      if (error > allowed) return;
    }
    if (c.channels == 4) {
      EXPECT_EQ(out[3], in[3]) << "alpha of pixel " << i;
    }
  }
  std::cout << c.name << ": within " << double(largest) << " of the formulas\n";
}

// Float images clamp nothing, so where the 8-bit model clamps a channel
// they differ from it by design: those colours are left out for them.
bool clamps_at_8_bits(const unsigned char* colour) {
  const Long in[3] = {colour[0] / 255.0L, colour[1] / 255.0L, colour[2] / 255.0L};
  Long out[3];
  expected_non_linear(ADJUSTED, in, false, out);
  return std::any_of(out, out + 3, [](Long v) { return v < 0 || v > 1; });
}

TEST_P(HighPrecision, EightBitColoursComeOutWithinTwoLevelsOfTheExactPath) {
  const PrecisionCase& c = GetParam();
  const std::vector<unsigned char> exact = expected_bytes(EIGHT_BIT_COLOURS, ADJUSTED);
  Long largest = 0, total = 0;
  size_t compared = 0;
  for (size_t i = 0; i < exact.size() / 3; ++i) {
    if (c.floating && clamps_at_8_bits(&EIGHT_BIT_COLOURS.bytes[i * 3])) continue;
    ++compared;
    for (int k = 0; k < 3; ++k) {
      const Long value = adjusted[(FROM_8_BITS + i) * c.channels + k];
      const Long level = 255 * (c.linear ? to_non_linear(value) : value);
      const Long difference = std::fabs(level - exact[i * 3 + k]);
      largest = std::max(largest, difference);
      total += difference;
    }
  }
  EXPECT_GT(compared, exact.size() / 6);
  EXPECT_LE(largest, 2.0L);
  std::cout << c.name << ": from 8 bits, " << compared << " colours at most " << double(largest)
            << " levels from the exact path, " << double(total / (3 * compared)) << " on average\n";
}

TEST_P(HighPrecision, TheFindersReadTheEightBitCopy) {
  for (const std::string finder : {"-auto", "-neutral"}) {
    const std::string key = GetParam().name + finder;
    EXPECT_EQ(one(key).rfind("found ", 0), 0u) << key << ": " << one(key);
    EXPECT_EQ(one(key), one(key + "-8-bit")) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(InGimp2, HighPrecision, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<PrecisionCase>& c) {
                           std::string name = c.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace

std::string high_precision_script(const std::string& profile) {
  std::string script;
  for (const PrecisionCase& c : CASES) script += case_script(profile, c);
  return script;
}

size_t high_precision_renders() { return 2 * std::size(CASES); }
