// SPDX-License-Identifier: GPL-3.0-or-later
// GIMP 3's stored last values: used only when all three are there, once,
// as numbers within their ranges.
#include "shell/stored_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StoredText, AWholeFileAsGimpWritesItIsUsed) {
  TemperatureVals got = DEFAULT_VALS;
  ASSERT_TRUE(
      parse_stored_text("# settings\n(temperature 0.35)\n(angle 60)\n(exposure -10)\n"
                        "(image-name \"a (b) \\\"c\\\"\")\n(drawables (1 2))\n"
                        "# end of settings\n",
                        &got));
  EXPECT_EQ(got.temperature, 0.35);
  EXPECT_EQ(got.angle, 60);
  EXPECT_EQ(got.exposure, -10);
}

TEST(StoredText, AnythingLessIsRefused) {
  const std::vector<std::string> refused = {
      "",
      "garbage",
      "\x89PNG\r\n\x1a\n",
      "(temperature 0.35)\n(angle 60)\n",              // cut short: no exposure
      "(temperature 0.35)\n(angle 60)\n(exposure -1",  // cut inside a form
      "(temperature nan)\n(angle 60)\n(exposure 0)\n",
      "(temperature inf)\n(angle 60)\n(exposure 0)\n",
      "(temperature 5.0)\n(angle 12)\n(exposure 4)\n",  // out of range
      "(temperature 0.1)\n(angle 90)\n(exposure 4)\n",
      "(temperature 0.1)\n(angle 12)\n(exposure 51)\n",
      "(temperature 0.1)\n(angle 12.5)\n(exposure 4)\n",  // not a whole number
      "(temperature 0.1x)\n(angle 12)\n(exposure 4)\n",
      "(temperature 0.1)\n(angle 12)\n(exposure 4)\n(angle 13)\n",  // twice
      "(temperature 0.1)\n(angle 12)\n(exposure 4)\n(other \"unclosed)\n",
  };
  for (const std::string& text : refused) {
    TemperatureVals got = {0.5, 45, 5};
    EXPECT_FALSE(parse_stored_text(text, &got)) << text;
    EXPECT_EQ(got.angle, 45) << "changed on refusal: " << text;
  }
}

}  // namespace
