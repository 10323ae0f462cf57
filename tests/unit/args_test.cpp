// SPDX-License-Identifier: GPL-3.0-or-later
// The run handler's pure decisions: which calls are refused.
#include "gimp2/args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Builds parameter arrays shaped like those GIMP hands a plug-in's run procedure and checks which
// ones four argument checks accept, and what they copy into the request. Slots 0 to 2 hold the run
// mode, image 1 and drawable 2; the slots after them mean something different to each check, so
// the finder and light tests overwrite them before cutting the array to length. The table tests
// walk rows of count, run mode and values, with a fresh request for each row. The other tests make
// one accepted call and compare the request field by field.
std::vector<GimpParam> make_params(int count, gint32 run_mode, double temperature, gint32 angle,
                                   gint32 exposure) {
  // Always build all seven slots, then cut to the count: a vector of exactly
  // `count` elements lets a sanitizer or valgrind see any read past it.
  std::vector<GimpParam> all(7);
  all[0].type = GIMP_PDB_INT32;
  all[0].data.d_int32 = run_mode;
  all[1].type = GIMP_PDB_IMAGE;
  all[1].data.d_image = 1;
  all[2].type = GIMP_PDB_DRAWABLE;
  all[2].data.d_drawable = 2;
  all[3].type = GIMP_PDB_FLOAT;
  all[3].data.d_float = temperature;
  all[4].type = GIMP_PDB_INT32;
  all[4].data.d_int32 = angle;
  all[5].type = GIMP_PDB_INT32;
  all[5].data.d_int32 = exposure;
  all[6].type = GIMP_PDB_INT32;
  all[6].data.d_int32 = 0;
  // Cutting comes last because the lines above write slots by index, which needs all seven to
  // exist even when the count is 0.
  all.resize(count);
  return all;
}

// One call to check_arguments and the status it should return; `what` is printed when a row fails.
struct Case {
  const char* what;
  int count;
  gint32 run_mode;
  double temperature;
  gint32 angle;
  gint32 exposure;
  GimpPDBStatusType expected;
};

TEST(CheckArguments, RefusesWhatCannotRun) {
  const GimpPDBStatusType ok = GIMP_PDB_SUCCESS, bad = GIMP_PDB_CALLING_ERROR;
  // The bounds are inclusive: temperature -1 to 1, angle 1 to 89, exposure -50 to 50, with rows at
  // each edge and just outside. NaN has its own row because it compares false with everything, so
  // a test written as "below -1 or above 1" would let it through. In the last two rows a count of
  // 3 cuts off the settings slots, so the answer must come from the run mode and count alone.
  const Case cases[] = {
      {"defaults", 6, GIMP_RUN_NONINTERACTIVE, 0.0, 30, 0, ok},
      {"upper bounds", 6, GIMP_RUN_NONINTERACTIVE, 1.0, 89, 50, ok},
      {"lower bounds", 6, GIMP_RUN_NONINTERACTIVE, -1.0, 1, -50, ok},
      {"temperature just above", 6, GIMP_RUN_NONINTERACTIVE, 1.000001, 30, 0, bad},
      {"temperature below", 6, GIMP_RUN_NONINTERACTIVE, -1.5, 30, 0, bad},
      {"temperature NaN", 6, GIMP_RUN_NONINTERACTIVE, NAN, 30, 0, bad},
      {"temperature infinite", 6, GIMP_RUN_NONINTERACTIVE, INFINITY, 30, 0, bad},
      {"angle 0", 6, GIMP_RUN_NONINTERACTIVE, 0.5, 0, 0, bad},
      {"angle 90", 6, GIMP_RUN_NONINTERACTIVE, 0.5, 90, 0, bad},
      {"exposure -51", 6, GIMP_RUN_NONINTERACTIVE, 0.5, 30, -51, bad},
      {"exposure 51", 6, GIMP_RUN_NONINTERACTIVE, 0.5, 30, 51, bad},
      {"five arguments", 5, GIMP_RUN_NONINTERACTIVE, 0.5, 30, 0, bad},
      {"seven arguments", 7, GIMP_RUN_NONINTERACTIVE, 0.5, 30, 0, bad},
      {"two arguments", 2, GIMP_RUN_NONINTERACTIVE, 0.5, 30, 0, bad},
      {"two arguments, interactive", 2, GIMP_RUN_INTERACTIVE, 0.5, 30, 0, bad},
      {"two arguments, last values", 2, GIMP_RUN_WITH_LAST_VALS, 0.5, 30, 0, bad},
      {"no arguments", 0, GIMP_RUN_INTERACTIVE, 0.0, 30, 0, bad},
      {"unknown run mode", 6, 3, 0.5, 30, 0, bad},
      {"negative run mode", 6, -1, 0.5, 30, 0, bad},
      {"interactive ignores the rest", 3, GIMP_RUN_INTERACTIVE, NAN, 0, 99, ok},
      {"last values ignores the rest", 3, GIMP_RUN_WITH_LAST_VALS, 5.0, 0, 99, ok},
  };
  for (const Case& c : cases) {
    const std::vector<GimpParam> params =
        make_params(c.count, c.run_mode, c.temperature, c.angle, c.exposure);
    RunRequest request{};
    // With no arguments the pointer is null, so the count has to be refused before the run mode is
    // read from slot 0.
    EXPECT_EQ(check_arguments(c.count, c.count ? params.data() : nullptr, &request), c.expected)
        << c.what;
  }
}

TEST(CheckArguments, NonInteractiveCallTakesAllThreeSettings) {
  const std::vector<GimpParam> params = make_params(6, GIMP_RUN_NONINTERACTIVE, -0.25, 61, -13);
  RunRequest request{};
  // An assertion rather than an expectation: after a refusal the fields below would mean nothing.
  ASSERT_EQ(check_arguments(6, params.data(), &request), GIMP_PDB_SUCCESS);
  EXPECT_EQ(request.run_mode, GIMP_RUN_NONINTERACTIVE);
  EXPECT_EQ(request.drawable_id, 2);
  // Exact comparison holds because -0.25 has an exact binary form and is only copied.
  EXPECT_EQ(request.settings.temperature, -0.25);
  EXPECT_EQ(request.settings.angle, 61);
  EXPECT_EQ(request.settings.exposure, -13);
}

// The finders take every argument in every run mode: there is no dialog to
// fill them in and nothing remembered.
TEST(CheckFinderArguments, RefusesWhatCannotRun) {
  const GimpPDBStatusType ok = GIMP_PDB_SUCCESS, bad = GIMP_PDB_CALLING_ERROR;
  // `neutral` picks which of the two finder checks the row goes to; `radius` matters only to the
  // neutral one, since three arguments end before its slot.
  struct FinderCase {
    const char* what;
    bool neutral;
    int count;
    gint32 run_mode;
    gint32 radius;
    GimpPDBStatusType expected;
  };
  // Neutral wants exactly six arguments and a radius from 0 to 50, auto exactly three. Three
  // arguments with an interactive run mode, enough for check_arguments, are refused by neutral.
  const FinderCase cases[] = {
      {"neutral", true, 6, GIMP_RUN_NONINTERACTIVE, 3, ok},
      {"neutral, interactive", true, 6, GIMP_RUN_INTERACTIVE, 3, ok},
      {"neutral, last values", true, 6, GIMP_RUN_WITH_LAST_VALS, 3, ok},
      {"neutral, radius 0", true, 6, GIMP_RUN_NONINTERACTIVE, 0, ok},
      {"neutral, radius 50", true, 6, GIMP_RUN_NONINTERACTIVE, 50, ok},
      {"neutral, radius 51", true, 6, GIMP_RUN_NONINTERACTIVE, 51, bad},
      {"neutral, radius -1", true, 6, GIMP_RUN_NONINTERACTIVE, -1, bad},
      {"neutral, five arguments", true, 5, GIMP_RUN_NONINTERACTIVE, 3, bad},
      {"neutral, seven arguments", true, 7, GIMP_RUN_NONINTERACTIVE, 3, bad},
      {"neutral, three arguments, interactive", true, 3, GIMP_RUN_INTERACTIVE, 3, bad},
      {"neutral, no arguments", true, 0, GIMP_RUN_NONINTERACTIVE, 3, bad},
      {"neutral, unknown run mode", true, 6, 3, 3, bad},
      {"auto", false, 3, GIMP_RUN_NONINTERACTIVE, 0, ok},
      {"auto, interactive", false, 3, GIMP_RUN_INTERACTIVE, 0, ok},
      {"auto, two arguments", false, 2, GIMP_RUN_NONINTERACTIVE, 0, bad},
      {"auto, four arguments", false, 4, GIMP_RUN_NONINTERACTIVE, 0, bad},
      {"auto, no arguments", false, 0, GIMP_RUN_NONINTERACTIVE, 0, bad},
      {"auto, negative run mode", false, 3, -1, 0, bad},
  };
  for (const FinderCase& c : cases) {
    // x and y in the temperature's and angle's places are not read as such.
    std::vector<GimpParam> params = make_params(7, c.run_mode, 0, 0, 0);
    // make_params tags this slot as a float, but x is an integer, so both the type and the value
    // are replaced; the next two slots are integers already.
    params[3].type = GIMP_PDB_INT32;
    params[3].data.d_int32 = 4;
    params[4].data.d_int32 = 5;
    params[5].data.d_int32 = c.radius;
    // Cut only after the slots are rewritten: with a count of 3 or less, index 3 would lie outside
    // the vector.
    params.resize(c.count);
    FinderRequest request{};
    const GimpParam* given = c.count ? params.data() : nullptr;
    EXPECT_EQ(c.neutral ? check_neutral_arguments(c.count, given, &request)
                        : check_auto_arguments(c.count, given, &request),
              c.expected)
        << c.what;
  }
}

TEST(CheckFinderArguments, NeutralTakesThePointAndRadius) {
  // The angle and exposure parameters carry y and the radius here, as they fill slots 4 and 5. The
  // negative y shows that a coordinate below zero is passed on, not refused.
  std::vector<GimpParam> params = make_params(6, GIMP_RUN_NONINTERACTIVE, 0, -7, 12);
  params[3].type = GIMP_PDB_INT32;
  params[3].data.d_int32 = 40;
  FinderRequest request{};
  ASSERT_EQ(check_neutral_arguments(6, params.data(), &request), GIMP_PDB_SUCCESS);
  EXPECT_EQ(request.drawable_id, 2);
  EXPECT_EQ(request.x, 40);
  EXPECT_EQ(request.y, -7);
  EXPECT_EQ(request.radius, 12);
}

// quorvant-temperature-light: the count and run mode are checked here;
// the temperatures, whatever they are, go to the caller, which refuses
// with words those no black body has.
TEST(CheckLightArguments, RefusesWhatCannotRunAndPassesTheTemperaturesOn) {
  const GimpPDBStatusType ok = GIMP_PDB_SUCCESS, bad = GIMP_PDB_CALLING_ERROR;
  struct LightCase {
    const char* what;
    int count;
    gint32 run_mode;
    GimpPDBStatusType expected;
  };
  // Five arguments are needed in each of the three run modes.
  const LightCase cases[] = {
      {"non-interactive", 5, GIMP_RUN_NONINTERACTIVE, ok},
      {"interactive", 5, GIMP_RUN_INTERACTIVE, ok},
      {"last values", 5, GIMP_RUN_WITH_LAST_VALS, ok},
      {"four arguments", 4, GIMP_RUN_NONINTERACTIVE, bad},
      {"six arguments", 6, GIMP_RUN_NONINTERACTIVE, bad},
      {"no arguments", 0, GIMP_RUN_NONINTERACTIVE, bad},
      {"unknown run mode", 5, 3, bad},
  };
  for (const LightCase& c : cases) {
    std::vector<GimpParam> params = make_params(7, c.run_mode, 2856, 0, 0);
    // The second temperature takes the slot make_params tagged as an integer for the angle, so its
    // type changes too; the first, 2856, is already a float in slot 3.
    params[4].type = GIMP_PDB_FLOAT;
    params[4].data.d_float = 1000;
    params.resize(c.count);
    LightRequest request{};
    const GimpParam* given = c.count ? params.data() : nullptr;
    ASSERT_EQ(check_light_arguments(c.count, given, &request), c.expected) << c.what;
    // Only an accepted call has request fields worth comparing.
    if (c.expected != ok) continue;
    EXPECT_EQ(request.drawable_id, 2) << c.what;
    // The two temperatures differ, so swapping them would show.
    EXPECT_EQ(request.kelvin, 2856) << c.what;
    EXPECT_EQ(request.intended, 1000) << c.what;
  }
}

}  // namespace
