// SPDX-License-Identifier: GPL-3.0-or-later
// The gegl command with the installed-style operation (a private
// XDG_DATA_HOME holding just the built module): the README's command, on a
// JPEG photo and on every colour with alpha, and the 16-bit PNG that -o
// writes by default.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "colour_cube.h"
#include "gegl_run.h"
#include "scratch.h"

namespace {

const Babl* format(const char* name) { return babl_format_with_space(name, nullptr); }

class GeglCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gegl_start());
    dir_ = make_temp_dir("quorvant-gegl-command");
    const std::string plugins = dir_ + "/data/gegl-0.4/plug-ins";
    ASSERT_EQ(std::system(("mkdir -p '" + plugins +
                           "' && cp '" QUORVANT_GEGL_MODULE_DIR "/quorvant-temperature.so' '" +
                           plugins + "/'")
                              .c_str()),
              0);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Runs `gegl ARGS` with the private data folder; its exit status.
  static int gegl(const std::string& args) {
    const std::string command = "XDG_DATA_HOME='" + dir_ + "/data' '" QUORVANT_GEGL_COMMAND "' " +
                                args + " > '" + dir_ + "/gegl.log' 2>&1";
    const int status = std::system(command.c_str());
    if (status != 0) std::fprintf(stderr, "%s\n", command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::string dir_;
};

std::string GeglCommand::dir_;

std::vector<uint8_t> reference_rgba(const std::vector<uint8_t>& rgba, const TemperatureVals& s) {
  std::vector<uint8_t> out(rgba.size());
  const ChromaShift shift = make_chroma_shift(s.angle);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    transform_pixel(&rgba[i], &out[i], shift, s.temperature, s.exposure);
    out[i + 3] = rgba[i + 3];
  }
  return out;
}

// The README's command on a photo: JPEG in, 8-bit PNG out.
TEST_F(GeglCommand, ReadmeCommandOnAPhoto) {
  const std::string photo = QUORVANT_TEST_PHOTO;
  if (access(photo.c_str(), R_OK) != 0) GTEST_SKIP() << "no photo at " << photo;
  const std::string out = dir_ + "/warm.png";
  ASSERT_EQ(gegl("'" + photo + "' -- quorvant:temperature temperature=0.37 gegl:png-save path='" +
                 out + "' bitdepth=8"),
            0);
  int w = 0, h = 0, ow = 0, oh = 0;
  const auto input = load_image(photo, format("R'G'B' u8"), &w, &h);
  const auto got = load_image(out, format("R'G'B' u8"), &ow, &oh);
  ASSERT_FALSE(input.empty());
  ASSERT_EQ(ow, w);
  ASSERT_EQ(oh, h);
  EXPECT_TRUE(got == reference_of(input, TemperatureVals{0.37, 30, 0}));
}

// Every colour with alpha through an 8-bit RGBA PNG, all three properties
// set; and the same with -o, whose 16-bit PNG holds each byte times 257.
TEST_F(GeglCommand, EveryColourWithAlphaAtEightAndSixteenBits) {
  const std::vector<uint8_t> rgb = cube_colours(1);
  std::vector<uint8_t> rgba(rgb.size() / 3 * 4);
  for (size_t i = 0; i < rgb.size() / 3; ++i) {
    std::copy_n(&rgb[i * 3], 3, &rgba[i * 4]);
    rgba[i * 4 + 3] = static_cast<uint8_t>(i * 13);
  }
  const std::string in = dir_ + "/cube.png";
  save_png(rgba, format("R'G'B'A u8"), 4096, 4096, in);
  const auto expected = reference_rgba(rgba, TemperatureVals{-0.6, 45, 10});
  const std::string op = " -- quorvant:temperature temperature=-0.6 angle=45 exposure=10";

  const std::string out8 = dir_ + "/cube8.png";
  ASSERT_EQ(gegl("'" + in + "'" + op + " gegl:png-save path='" + out8 + "' bitdepth=8"), 0);
  int w = 0, h = 0;
  EXPECT_TRUE(load_image(out8, format("R'G'B'A u8"), &w, &h) == expected);

  const std::string out16 = dir_ + "/cube16.png";
  ASSERT_EQ(gegl("'" + in + "' -o '" + out16 + "'" + op), 0);
  const auto wide = load_image(out16, format("R'G'B'A u16"), &w, &h);
  ASSERT_EQ(wide.size(), expected.size() * 2);
  long wrong = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    uint16_t v;
    std::memcpy(&v, &wide[i * 2], 2);
    wrong += v != expected[i] * 257;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
