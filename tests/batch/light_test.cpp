// SPDX-License-Identifier: GPL-3.0-or-later
// --light on the libvips route: grey charts lit by black bodies, by the
// tests' own arithmetic (light_reference.h), lose most of the light's cast;
// what is no light is a usage mistake; the light goes into the record, so
// that the same light skips what is done and another does not. And --auto
// beside it: photos of one colour are left as they are, counted, and not
// a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "auto_cases.h"
#include "batch/record/read_record.h"
#include "batch_support.h"
#include "light_charts.h"

namespace {

const std::string BATCH = QUORVANT_BATCH_PATH;

// Every `step`th pixel of every `step`th row: a photo small enough to be quick.
Pixels subsampled(const Pixels& photo, int step) {
  Pixels small{photo.width / step, photo.height / step, photo.bands, {}};
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x) {
      const size_t at = (size_t(y) * step * size_t(photo.width) + size_t(x) * step) * photo.bands;
      small.bytes.insert(small.bytes.end(), photo.bytes.begin() + long(at),
                         photo.bytes.begin() + long(at) + photo.bands);
    }
  return small;
}

class BatchLight : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("quorvant-light-test");
    out = dir + "/out";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir, out;
};

// At most a quarter of the light's cast is left on the greys, for lights
// warmer than daylight down to a warm fluorescent lamp and cooler up to
// blue sky (near daylight the cast is a level or two and rounding is a
// large part of it), in 8 and in 16 bits; and a light made to look like
// another leaves at most a quarter of their difference.
TEST_F(BatchLight, LeavesAtMostAQuarterOfTheCastOnGreys) {
  const double kelvins[] = {3300, 4000, 5000, 6200, 7000, 10000, 16000};
  for (double kelvin : kelvins) {
    const std::string name = std::to_string(int(kelvin)) + ".png";
    vips_write(lit_chart(kelvin), dir + "/" + name);
    const CommandRun run = run_command(
        {BATCH, "--light", std::to_string(int(kelvin)), "-o", out, dir + "/" + name}, NO_GIMP, dir);
    ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
    const double before = cast_left(levels(vips_decode(dir + "/" + name)));
    const double after = cast_left(levels(vips_decode(out + "/" + name)));
    const std::string what = "--light " + std::to_string(int(kelvin));
    EXPECT_LE(report_cast_left(what.c_str(), before, after), 0.25) << run.output;
  }

  vips_write(lit_chart16(3300), dir + "/deep.png");
  const CommandRun deep =
      run_command({BATCH, "--light", "3300", "-o", out, dir + "/deep.png"}, NO_GIMP, dir);
  ASSERT_EQ(deep.exit_status, 0) << deep.output << deep.errors;
  const Image16 result16 = vips_decode16(out + "/deep.png");
  ASSERT_EQ(result16.format, "ushort");
  const double before16 = cast_left(levels(vips_decode16(dir + "/deep.png")));
  const double after16 = cast_left(levels(result16));
  EXPECT_LE(report_cast_left("--light 3300 in 16 bits", before16, after16), 0.25);

  vips_write(lit_chart(4000), dir + "/indoors.png");
  const CommandRun toward =
      run_command({BATCH, "--light", "4000:5000", "-o", out, dir + "/indoors.png"}, NO_GIMP, dir);
  ASSERT_EQ(toward.exit_status, 0) << toward.output << toward.errors;
  const std::vector<double> intended = levels(lit_chart(5000));
  const double apart = cast_left(levels(lit_chart(4000)), &intended);
  const double left = cast_left(levels(vips_decode(out + "/indoors.png")), &intended);
  EXPECT_LE(report_cast_left("--light 4000:5000, from 5000 K's", apart, left), 0.25);
}

// Usage mistakes stop the command before any file is touched.
TEST_F(BatchLight, WhatIsNoLightOrGoesWithAnotherSettingIsAUsageMistake) {
  vips_write(lit_chart(4000), dir + "/chart.png");
  const std::vector<std::vector<std::string>> mistakes = {
      {"--light", "1000"},
      {"--light", "abc"},
      {"--light", "3000:"},
      {"--light", "3000:40000"},
      {"--light", "4000", "-t", "0.2"},
      {"-a", "40", "--light", "4000"},
      {"--light", "4000", "--auto"},
  };
  for (const std::vector<std::string>& options : mistakes) {
    std::vector<std::string> args = {BATCH};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-o", out, dir + "/chart.png"});
    const CommandRun run = run_command(args, NO_GIMP, dir);
    EXPECT_EQ(run.exit_status, 2) << options[1] << ": " << run.output;
    EXPECT_TRUE(contains(run.errors, "--light ")) << run.errors;
    EXPECT_TRUE(contains(run.errors, "--help")) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_FALSE(exists(out + "/chart.png"));
  }
}

// The line names the light and its setting; the record holds both. The
// same light again (however written) skips the file; another light, or
// the same setting asked for without a light, is not this run's result.
TEST_F(BatchLight, TheRecordKnowsTheLightARunAskedFor) {
  vips_write(lit_chart(4000), dir + "/chart.png");
  const auto run_with = [&](std::vector<std::string> options) {
    std::vector<std::string> args = {BATCH};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-o", out, dir + "/chart.png"});
    return run_command(args, NO_GIMP, dir);
  };
  const CommandRun first = run_with({"--light", "4000"});
  ASSERT_EQ(first.exit_status, 0) << first.output << first.errors;
  ResultRecord record;
  ASSERT_TRUE(earlier_record(out + "/chart.png", &record));
  EXPECT_TRUE(record.light.given);
  EXPECT_EQ(record.light.kelvin, 4000);
  EXPECT_EQ(record.light.intended, 0);
  const std::string setting = "temperature " + shortest_decimal(record.settings.temperature) +
                              ", angle " + std::to_string(record.settings.angle);
  EXPECT_TRUE(contains(line_of(first.output, dir + "/chart.png"),
                       ", light 4000 K to daylight: " + setting + " -> "))
      << first.output;
  EXPECT_LT(record.settings.temperature, 0) << "a warm light's cast takes cooling";

  for (const char* same : {"4000", "4000:daylight", "4000.0:0"}) {
    const CommandRun again = run_with({"--light", same});
    EXPECT_EQ(again.exit_status, 0) << again.output;
    EXPECT_TRUE(contains(again.output, "0 of 1 file done, 0 failed, 1 skipped")) << again.output;
  }
  const std::string other_settings =
      "already exists, made with other settings (light 4000 K "
      "to daylight, " +
      setting + ", exposure 0)";
  const std::vector<std::vector<std::string>> others = {
      {"--light", "4100"},
      {"--light", "4000:5000"},
      {"-t", shortest_decimal(record.settings.temperature), "-a",
       std::to_string(record.settings.angle)},
  };
  for (const std::vector<std::string>& options : others) {
    const CommandRun other = run_with(options);
    EXPECT_EQ(other.exit_status, 1) << other.output;
    EXPECT_TRUE(contains(other.output, other_settings)) << other.output;
  }
}

// --auto on photos: one with greys in it under a warm light is corrected;
// one of mostly one colour, from Debian's wallpapers where they are
// installed and a fixture of one colour always, is left as it is, its line
// says why, the summary counts it, no result is written for it, and the
// run succeeds; a file that fails still fails the run.
TEST_F(BatchLight, AutoLeavesWhatItDeclinesAndSaysWhy) {
  unsigned char warm[3];
  lit_grey(128, 4500, warm);
  Pixels grey{40, 30, 3, {}}, green{40, 30, 3, {}};
  for (int i = 0; i < 40 * 30; ++i) {
    grey.bytes.insert(grey.bytes.end(), warm, warm + 3);
    green.bytes.insert(green.bytes.end(), {112, 140, 118});
  }
  vips_write(grey, dir + "/grey.png");
  vips_write(green, dir + "/green.png");
  std::vector<std::string> args = {BATCH, "--auto",          "-o",
                                   out,   dir + "/grey.png", dir + "/green.png"};
  struct Photo {
    const char* path;
    const char* name;
    bool declined;
  };
  const Photo photos[] = {
      {"/usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg", "kleiber.png", false},
      {"/usr/share/backgrounds/mate/nature/GreenMeadow.jpg", "meadow.png", true},
      {"/usr/share/backgrounds/mate/nature/YellowFlower.jpg", "flower.png", true},
  };
  std::vector<Photo> found;
  for (const Photo& photo : photos) {
    if (!exists(photo.path)) continue;
    // A black body's warm white on the photo with grey in it.
    const Pixels whole = vips_decode(photo.path);
    const Pixels small = subsampled(whole, std::max(1, whole.width / 640));
    ASSERT_EQ(small.bands, 3) << photo.path;
    vips_write(photo.declined ? small : lit_by_black_body(small, 3600), dir + "/" + photo.name);
    args.push_back(dir + "/" + photo.name);
    found.push_back(photo);
  }
  const CommandRun run = run_command(args, NO_GIMP, dir);
  ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
  size_t declined = 1;
  EXPECT_TRUE(contains(line_of(run.output, dir + "/grey.png"), ", auto: temperature "))
      << run.output;
  EXPECT_EQ(declined_words(run.output, "green.png"),
            "no light gives this tint, so the colors look like the scene's own")
      << run.output;
  EXPECT_FALSE(exists(out + "/green.png"));
  for (const Photo& photo : found) {
    std::printf("%s: %s\n", photo.path, line_of(run.output, dir + "/" + photo.name).c_str());
    EXPECT_EQ(declined_words(run.output, photo.name) != "", photo.declined) << run.output;
    EXPECT_EQ(exists(out + "/" + photo.name), !photo.declined) << photo.name;
    declined += photo.declined;
  }
  const size_t total = 2 + found.size();
  EXPECT_TRUE(contains(run.output, std::to_string(total - declined) + " of " +
                                       std::to_string(total) + " files done, 0 failed, " +
                                       std::to_string(declined) + " left as " +
                                       (declined == 1 ? "it is" : "they are") + " by --auto"))
      << run.output;

  const CommandRun with_failure = run_command(
      {BATCH, "--auto", "-o", out + "2", dir + "/green.png", dir + "/missing.png"}, NO_GIMP, dir);
  EXPECT_EQ(with_failure.exit_status, 1) << with_failure.output;
  EXPECT_TRUE(contains(with_failure.output, "0 of 2 files done, 1 failed, 1 left as it is"))
      << with_failure.output;
}

// The GIMP route's side of a decline, with a stand-in for GIMP that
// answers as a session whose quorvant-temperature-auto declined the first
// file and failed otherwise on the second: the first is left as it is, its
// reason in the line, the second fails; GIMP was run with the C locale's
// messages, so that the plug-in's reason is English, whatever the user's
// language and GIMP's own preference, and LC_ALL's other categories kept.
TEST_F(BatchLight, AGimpThatDeclinesLeavesTheFileAsItIs) {
  const std::string gimp = dir + "/gimp-console", seen = dir + "/environment";
  write_bytes(gimp,
              "#!/bin/sh\n"
              "# SPDX-License-Identifier: GPL-3.0-or-later\n"
              "[ \"$1\" = --version ] && { echo 'GNU Image Manipulation Program version "
              "2.10.34'; exit 0; }\n"
              "for a; do case \"$a\" in '(load \"'*) s=${a#*\\\"}; w=${s%/*};; esac; done\n"
              "echo \"LC_ALL=${LC_ALL-unset} LC_MESSAGES=$LC_MESSAGES LANG=$LANG\" > '" +
                  seen +
                  "'\n"
                  "echo ready > \"$w/ready\"\n"
                  "echo \"fail auto Procedure execution of quorvant-temperature-auto failed: "
                  "no light gives this tint, so the colors look like the scene's own\" > "
                  "\"$w/status-0\"\n"
                  "echo \"fail auto Procedure execution of quorvant-temperature-auto failed: "
                  "no such drawable\" > \"$w/status-1\"\n");
  ASSERT_EQ(chmod(gimp.c_str(), 0755), 0);
  vips_write(lit_chart(0), dir + "/first.png");
  vips_write(lit_chart(0), dir + "/second.png");
  const CommandRun run = run_command(
      {BATCH, "--auto", "--via-gimp", "-o", out, dir + "/first.png", dir + "/second.png"},
      {"QUORVANT_GIMP_CONSOLE=" + gimp, "LC_ALL=de_DE.UTF-8", "LANGUAGE=de"}, dir);
  EXPECT_EQ(run.exit_status, 1) << run.output << run.errors;
  EXPECT_EQ(declined_words(run.output, "first.png"),
            "no light gives this tint, so the colors look like the scene's own")
      << run.output;
  EXPECT_TRUE(contains(line_of(run.output, dir + "/second.png"),
                       "FAILED: the plug-in could not estimate its cast for --auto"))
      << run.output;
  EXPECT_TRUE(contains(run.output, "0 of 2 files done, 1 failed, 1 left as it is by --auto"))
      << run.output;
  EXPECT_FALSE(exists(out + "/first.png"));
  EXPECT_EQ(slurp(seen), "LC_ALL=unset LC_MESSAGES=C LANG=de_DE.UTF-8\n");
}

}  // namespace
