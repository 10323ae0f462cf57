// SPDX-License-Identifier: GPL-3.0-or-later
// GIMP 3's stored last values, read as GIMP's own config reader reads them:
// a value left out is at its default, of two the last counts, and anything
// that is not a plain number within its range spoils the whole text.
#include "shell/stored_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

void expect_read(const std::string& text, const TemperatureVals& expected) {
  TemperatureVals got = {0.5, 45, 5};
  ASSERT_TRUE(parse_stored_text(text, &got)) << text;
  EXPECT_EQ(got.temperature, expected.temperature) << text;
  EXPECT_EQ(got.angle, expected.angle) << text;
  EXPECT_EQ(got.exposure, expected.exposure) << text;
}

TEST(StoredText, AWholeFileAsGimpWritesItIsUsed) {
  expect_read(
      "# settings\n(temperature 0.35)\n(angle 60)\n(exposure -10)\n"
      "(image-name \"a (b) \\\"c\\\"\")\n(drawables (1 2))\n"
      "# end of settings\n",
      {0.35, 60, -10});
}

// What GIMP 3.0.4 (Debian 13) and GIMP 3.2.6 (Debian testing), byte for
// byte the same, stored after OK in our dialog at each setting, in the
// profile's GimpProcedureConfigRun-quorvant-temperature.last and in the
// image's parasite of that name: tests/gui3 (Dialog3,
// ConfirmedValuesComeBackFromWhatGimpStored) prints them. The parasite
// ends in a NUL, where GIMP's own reader stops.
TEST(StoredText, WhatGimpStoredAfterOkIsReadBackToTheConfirmedSetting) {
  struct Stored {
    TemperatureVals confirmed;
    std::string file, parasite;
  };
  const std::vector<Stored> stored = {
      {{0.6, 30, 0},
       "# settings\n\n(temperature 0.59999999999999998)\n(angle 30)\n(exposure 0)\n\n"
       "# end of settings\n",
       "(temperature 0.59999999999999998)\n(angle 30)\n(exposure 0)\n\0"s},
      {{0.0, 45, 12},
       "# settings\n\n(temperature 0)\n(angle 45)\n(exposure 12)\n\n# end of settings\n",
       "(temperature 0)\n(angle 45)\n(exposure 12)\n\0"s},
      {{0.0, 30, 0},
       "# settings\n\n(temperature 0)\n(angle 30)\n(exposure 0)\n\n# end of settings\n",
       "(temperature 0)\n(angle 30)\n(exposure 0)\n\0"s},
  };
  for (const Stored& s : stored) {
    expect_read(s.file, s.confirmed);
    expect_read(s.parasite, s.confirmed);
  }
}

// Texts that once were refused and now read as GIMP reads them.
TEST(StoredText, AValueLeftOutIsItsDefaultAndOfTwoTheLastCounts) {
  const std::vector<std::pair<std::string, TemperatureVals>> cases = {
      {"", DEFAULT_VALS},                                   // nothing stored but defaults
      {"(temperature 0.35)\n(angle 60)\n", {0.35, 60, 0}},  // the exposure at its default
      {"(temperature 0.1)\n(angle 12)\n(exposure 4)\n(angle 13)\n", {0.1, 13, 4}},  // twice
      {"# settings\n\n# end of settings\n", DEFAULT_VALS},
  };
  for (const auto& [text, expected] : cases) expect_read(text, expected);
}

TEST(StoredText, AnythingElseIsRefused) {
  const std::vector<std::string> refused = {
      "garbage",
      "\x89PNG\r\n\x1a\n",
      "(temperature 0.35)\n(angle 60)\n(exposure -1",  // cut inside a form
      "(temperature nan)\n(angle 60)\n(exposure 0)\n",
      "(temperature inf)\n(angle 60)\n(exposure 0)\n",
      "(temperature 5.0)\n(angle 12)\n(exposure 4)\n",  // out of range
      "(temperature 0.1)\n(angle 90)\n(exposure 4)\n",
      "(temperature 0.1)\n(angle 12)\n(exposure 51)\n",
      "(temperature 0.1)\n(angle 12.5)\n(exposure 4)\n",  // not a whole number
      "(temperature 0.1x)\n(angle 12)\n(exposure 4)\n",
      "(temperature 0.1)\n(angle 12)\n(exposure 4)\n(other \"unclosed)\n",
      "(angle 90)\n(angle 12)\n",  // out of range, whatever follows
      "(angle)\n",
  };
  for (const std::string& text : refused) {
    TemperatureVals got = {0.5, 45, 5};
    EXPECT_FALSE(parse_stored_text(text, &got)) << text;
    EXPECT_EQ(got.angle, 45) << "changed on refusal: " << text;
  }
}

}  // namespace
