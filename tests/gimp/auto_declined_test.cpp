// SPDX-License-Identifier: GPL-3.0-or-later
// quorvant-temperature-auto inside GIMP 2.10 on layers of one colour that
// no light explains: it leaves the setting alone and fails with the reason,
// as the neutral finder fails on a square of clipped pixels. Why each
// colour is no light's is worked out here with the tests' own arithmetic.
// The cases run in the scripted session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "gimp_session.h"
#include "lit_greys.h"
#include "scripted_session.h"

namespace {

struct DeclinedCase {
  std::string name;
  lit_greys::Rgb8 colour;  // the whole layer's
  std::string reason;      // what the error says
};

// Moss green; a grey under a candle flame, far warmer than the model
// reaches; a light grey brighter than every pixel Auto reads.
const std::vector<DeclinedCase>& declined_cases() {
  static const std::vector<DeclinedCase> cases = {
      {"auto-green",
       {90, 140, 60},
       "no light gives this tint, so the colors look like the scene's own"},
      {"auto-candle-grey", lit_greys::lit_grey(128, 1850),
       "a cast this strong is more often the scene's color than the light's; for "
       "a photo under a very warm light, choose the light under Light"},
      {"auto-light-grey", {232, 232, 232}, "nothing to go by: no pixel is of middling brightness"},
  };
  return cases;
}

double luma_of(const lit_greys::Rgb8& p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

const DeclinedCase& declined(const std::string& name) {
  const auto& cases = declined_cases();
  return *std::find_if(cases.begin(), cases.end(),
                       [&name](const DeclinedCase& c) { return c.name == name; });
}

class AutoDeclined : public ScriptedCases {};

// What makes each colour no light's, by the tests' own arithmetic.
TEST_F(AutoDeclined, TheColoursAreNoLightsCast) {
  // The green lies far from the cast any black body gives a grey of its
  // brightness.
  const lit_greys::Rgb8& green = declined("auto-green").colour;
  const int level = static_cast<int>(std::lround(luma_of(green)));
  double nearest = 1e9;
  for (double kelvin = 1667; kelvin <= 25000; kelvin *= 1.01)
    nearest = std::min(
        nearest, lit_greys::cast_distance(lit_greys::cast_of(green),
                                          lit_greys::cast_of(lit_greys::lit_grey(level, kelvin))));
  EXPECT_GT(nearest, 15) << "levels from the nearest light's cast";
  // The candle's cast is twice and more what the temperature reaches (50
  // levels at 1.00), toward yellow and red.
  const light_reference::Cast candle = lit_greys::cast_of(declined("auto-candle-grey").colour);
  EXPECT_GE(std::hypot(candle.u, candle.v), 2 * 50);
  EXPECT_LT(candle.u, 0);
  EXPECT_GT(candle.v, 0);
  // Auto reads luma 40 to 200 alone, where a cast is neither noise nor clipped.
  EXPECT_GT(luma_of(declined("auto-light-grey").colour), 200);
}

TEST_F(AutoDeclined, AutoFailsWithTheReasonAndChangesNothing) {
  for (const DeclinedCase& c : declined_cases()) {
    SCOPED_TRACE(c.name);
    const std::string answer = one(c.name);
    EXPECT_EQ(answer.rfind("raised ", 0), 0u) << answer;
    EXPECT_NE(answer.find("quorvant-temperature-auto"), std::string::npos) << answer;
    EXPECT_NE(answer.find(c.reason), std::string::npos) << answer;
    EXPECT_EQ(one(c.name + "-dirty"), "0");
  }
}

}  // namespace

std::string auto_declined_script() {
  std::ostringstream s;
  for (const DeclinedCase& c : declined_cases()) {
    s << "(let* ((image (car (gimp-image-new 64 48 RGB)))\n"
      << "       (layer (car (gimp-layer-new image 64 48 RGB-IMAGE \"one colour\" 100 "
         "LAYER-MODE-NORMAL))))\n"
      << "  (gimp-image-insert-layer image layer 0 0)\n"
      << "  (gimp-context-set-foreground '(" << int(c.colour[0]) << " " << int(c.colour[1]) << " "
      << int(c.colour[2]) << "))\n"
      << "  (gimp-drawable-fill layer FILL-FOREGROUND)\n"
      << "  (gimp-image-clean-all image)\n"
      << "  (emit-found \"" << c.name
      << "\" (lambda () (quorvant-temperature-auto RUN-NONINTERACTIVE image layer)))\n"
      << "  (emit \"" << c.name << "-dirty\" (car (gimp-image-is-dirty image)))\n"
      << "  (gimp-image-delete image))\n";
  }
  return s.str();
}
