// SPDX-License-Identifier: GPL-3.0-or-later
// quorvant-temperature-light inside GIMP 2.10: charts of greys lit by black
// bodies, as a camera balanced for daylight records them, corrected with
// the setting the procedure returns for the light (and for an intended
// light other than daylight); what it refuses, and how it is registered.
// The expectations are the tests' own light arithmetic (lit_greys.h) and
// nearest-setting search (neutral_search.h). The cases run in the scripted
// session.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "fixtures.h"
#include "gimp_session.h"
#include "lit_greys.h"
#include "neutral_search.h"
#include "scripted_session.h"

namespace {

using lit_greys::DAYLIGHT;

// Two rows of the chart's greys, each a column, lit by `kelvin`.
Fixture lit_chart(double kelvin) {
  const std::vector<int>& levels = lit_greys::chart_levels();
  Fixture f{static_cast<int>(levels.size()), 2, 3, {}};
  for (int row = 0; row < f.height; ++row)
    for (int level : levels) {
      const lit_greys::Rgb8 p = lit_greys::lit_grey(level, kelvin);
      f.bytes.insert(f.bytes.end(), p.begin(), p.end());
    }
  return f;
}

struct ChartCase {
  std::string name;
  double kelvin, intended;
};
// Warm and cool lights across the range the model reaches, to daylight;
// and two made to look taken under another light.
const std::vector<ChartCase>& chart_cases() {
  static const std::vector<ChartCase> cases = {
      {"light-3300", 3300, DAYLIGHT},       {"light-4000", 4000, DAYLIGHT},
      {"light-5000", 5000, DAYLIGHT},       {"light-6200", 6200, DAYLIGHT},
      {"light-7000", 7000, DAYLIGHT},       {"light-10000", 10000, DAYLIGHT},
      {"light-16000", 16000, DAYLIGHT},     {"light-4000-to-5000", 4000, 5000},
      {"light-10000-to-6500", 10000, 6500},
  };
  return cases;
}

// Settings the procedure finds without a chart to try them on: the ends of
// the range, daylight to daylight, a light to itself; and a layer whose
// pixels are locked, which it only names.
struct SettingCase {
  std::string name;
  double kelvin, intended;
  std::string target = "layer";
};
const std::vector<SettingCase>& setting_cases() {
  static const std::vector<SettingCase> cases = {
      {"light-lowest", 1667, DAYLIGHT},
      {"light-highest", 25000, DAYLIGHT},
      {"light-daylight", DAYLIGHT, DAYLIGHT},
      {"light-to-itself", 5000, 5000},
      {"light-locked", 5000, DAYLIGHT, "(locked layer)"},
  };
  return cases;
}

const char KELVIN_REFUSAL[] =
    "A light's temperature is 0 for daylight, or from 1667 to 25000 kelvin.";
struct LightRefusal {
  std::string name;
  std::string arguments;  // after the run mode and image: drawable, kelvin, intended
  std::string expected;   // words the error carries
};
const std::vector<LightRefusal>& light_refusals() {
  static const std::vector<LightRefusal> cases = {
      {"light-kelvin-1000", "layer 1000 0", KELVIN_REFUSAL},
      {"light-intended-1000", "layer 5000 1000", KELVIN_REFUSAL},
      {"light-kelvin-above", "layer 25001 0", KELVIN_REFUSAL},
      {"light-kelvin-negative", "layer -1 0", KELVIN_REFUSAL},
      {"light-gray", "(gray-layer image) 5000 0",
       "Color temperature works on RGB layers; the selected layer is grayscale."},
      {"light-channel", "(new-channel image) 5000 0",
       "Color temperature works on layers; the selected drawable is a channel."},
      {"light-missing-drawable", "99999 5000 0",
       "Procedure 'quorvant-temperature-light' has been called with"},
  };
  return cases;
}

std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string chart_layer(const Fixture& f) {
  return "(make-layer " + std::to_string(f.width) + " " + std::to_string(f.height) + " RGB-IMAGE " +
         scheme_bytes(f.bytes) + ")";
}

std::string light_call(const std::string& target, double kelvin, double intended) {
  return "(quorvant-temperature-light RUN-NONINTERACTIVE image " + target + " " + number(kelvin) +
         " " + number(intended) + ")";
}

std::string with_chart(double kelvin, const std::string& calls) {
  return "(let* ((made " + chart_layer(lit_chart(kelvin)) +
         ") (image (car made)) (layer (cadr made)))\n" + calls + "  (gimp-image-delete image))\n";
}

// What the procedure emitted: "found" and its four values, or "raised" and
// the error's text.
struct Found {
  std::string outcome;
  double temperature = 0, remaining_u = 0, remaining_v = 0;
  int angle = 0;
  std::string error;
};
Found found_of(const std::string& line) {
  Found f;
  std::istringstream in(line);
  in >> f.outcome;
  if (f.outcome == "found")
    in >> f.temperature >> f.angle >> f.remaining_u >> f.remaining_v;
  else
    std::getline(in, f.error);
  return f;
}

// The setting the test expects: the light's cast on grey 128 minus the
// intended light's, every setting on the grid tried.
ExpectedSetting expected_setting(double kelvin, double intended) {
  const light_reference::Cast light = lit_greys::exact_cast(128, kelvin);
  const light_reference::Cast wanted = lit_greys::exact_cast(128, intended);
  return brute_force_setting(light.u - wanted.u, light.v - wanted.v, ANGLE_DEFAULT);
}

// The reference's black bodies and the library's fit differ by a fraction
// of a level: the setting found may lie one step of the grid away.
void expect_near_setting(const Found& got, const ExpectedSetting& want) {
  ASSERT_EQ(got.outcome, "found") << got.error;
  EXPECT_NEAR(got.temperature, want.temperature(), 0.0100001);
  EXPECT_NEAR(got.angle, want.angle, 1);
}

class LightRuns : public ScriptedCases {};

TEST_F(LightRuns, RegistersTheProcedureWithBothTemperatures) {
  // A plug-in procedure of five arguments and the finders' four values.
  EXPECT_EQ(one("light-info")
                .rfind("(The temperature and angle that undo the color of a light, given in "
                       "kelvin ",
                       0),
            0u)
      << one("light-info");
  EXPECT_NE(one("light-info").find(" 1 5 4)"), std::string::npos) << one("light-info");
  const std::vector<std::string> expected = {
      "(3 kelvin The color temperature of the light the photo was taken under, in kelvin; 0 is "
      "daylight)",
      "(3 intended-kelvin The color temperature the photo should look taken under, in kelvin; 0 "
      "is daylight)",
  };
  EXPECT_EQ(session->emitted.at("light-arg"), expected);
  const std::vector<std::string> values = session->emitted.at("light-value");
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0].rfind("(3 temperature ", 0), 0u) << values[0];
  EXPECT_EQ(values[3].rfind("(3 remaining-v ", 0), 0u) << values[3];
}

// The cast on the greys: the mean of each grey's, in levels. A warm light
// past what the temperature reaches (3300 K) leaves the most.
TEST_F(LightRuns, TheSettingForALightLeavesAtMostAQuarterOfItsCastOnGreys) {
  const std::vector<int>& levels = lit_greys::chart_levels();
  for (const ChartCase& c : chart_cases()) {
    SCOPED_TRACE(c.name);
    const Found got = found_of(one(c.name));
    expect_near_setting(got, expected_setting(c.kelvin, c.intended));
    const std::vector<unsigned char> after = parse_bytes(one(c.name + "-after"));
    ASSERT_EQ(after.size(), levels.size() * 2 * 3);
    double before_sum = 0, after_sum = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
      // Each grey as the intended light would have lit it: what it should become.
      const light_reference::Cast wanted = lit_greys::exact_cast(levels[i], c.intended);
      const light_reference::Cast lit =
          lit_greys::cast_of(lit_greys::lit_grey(levels[i], c.kelvin));
      const light_reference::Cast corrected =
          lit_greys::cast_of({after[3 * i], after[3 * i + 1], after[3 * i + 2]});
      before_sum += lit_greys::cast_distance(lit, wanted);
      after_sum += lit_greys::cast_distance(corrected, wanted);
      // Both rows alike.
      const size_t second = 3 * (levels.size() + i);
      EXPECT_EQ(std::vector<unsigned char>(after.begin() + 3 * i, after.begin() + 3 * i + 3),
                std::vector<unsigned char>(after.begin() + second, after.begin() + second + 3));
      // The remaining cast the procedure reports is what the test measures
      // on grey 128, within the rounding to bytes of the lit chart and of
      // the result, half a level a channel each.
      if (levels[i] == 128) {
        EXPECT_NEAR(corrected.u - wanted.u, got.remaining_u, 1.5);
        EXPECT_NEAR(corrected.v - wanted.v, got.remaining_v, 1.5);
      }
    }
    const double left = after_sum / before_sum;
    EXPECT_LE(left, 0.25) << "of " << before_sum / levels.size() << " levels";
    std::cout << c.name << ": temperature " << got.temperature << ", angle " << got.angle
              << "; of the greys' cast of " << before_sum / levels.size() << " levels, " << left
              << " left\n";
  }
}

TEST_F(LightRuns, TheEndsOfTheRangeAndNoChangeOfLightAreSettingsToo) {
  for (const SettingCase& c : setting_cases()) {
    SCOPED_TRACE(c.name);
    expect_near_setting(found_of(one(c.name)), expected_setting(c.kelvin, c.intended));
  }
  // No change of light: nothing to remove, at the default angle.
  for (const char* key : {"light-daylight", "light-to-itself"}) {
    const Found got = found_of(one(key));
    EXPECT_EQ(got.temperature, 0) << key;
    EXPECT_EQ(got.angle, ANGLE_DEFAULT) << key;
    EXPECT_EQ(got.remaining_u, 0) << key;
    EXPECT_EQ(got.remaining_v, 0) << key;
  }
  // Locked pixels are no obstacle to naming the layer.
  EXPECT_EQ(one("light-locked"), one("light-5000"));
}

TEST_F(LightRuns, RefusesTemperaturesNoBlackBodyHasAndWhatTheFindersRefuse) {
  for (const LightRefusal& r : light_refusals()) {
    SCOPED_TRACE(r.name);
    const Found got = found_of(one(r.name));
    EXPECT_EQ(got.outcome, "raised");
    EXPECT_NE(got.error.find(r.expected), std::string::npos) << got.error;
    EXPECT_EQ(one("dirty-" + r.name), "0");
  }
}

}  // namespace

std::string light_script() {
  std::string s =
      "(emit \"light-info\" (gimp-procedural-db-proc-info \"quorvant-temperature-light\"))\n"
      "(emit \"light-arg\" (gimp-procedural-db-proc-arg \"quorvant-temperature-light\" 3))\n"
      "(emit \"light-arg\" (gimp-procedural-db-proc-arg \"quorvant-temperature-light\" 4))\n"
      "(let loop ((i 0)) (if (< i 4) (begin (emit \"light-value\" "
      "(gimp-procedural-db-proc-val \"quorvant-temperature-light\" i)) (loop (+ i 1)))))\n";
  // Each chart corrected with the setting found for its light.
  for (const ChartCase& c : chart_cases()) {
    const std::string call = light_call("layer", c.kelvin, c.intended);
    s += with_chart(c.kelvin, "  (emit-found \"" + c.name + "\" (lambda () " + call + "))\n" +
                                  "  (let ((found " + call + "))\n" +
                                  "   (quorvant-temperature RUN-NONINTERACTIVE image layer (car "
                                  "found) (cadr found) 0))\n" +
                                  "  (emit-pixels \"" + c.name + "-after\" layer)\n");
  }
  for (const SettingCase& c : setting_cases())
    s += with_chart(c.kelvin, "  (emit-found \"" + c.name + "\" (lambda () " +
                                  light_call(c.target, c.kelvin, c.intended) + "))\n");
  for (const LightRefusal& r : light_refusals())
    s += with_chart(5000, "  (emit-found \"" + r.name +
                              "\" (lambda () (quorvant-temperature-light RUN-NONINTERACTIVE "
                              "image " +
                              r.arguments + ")))\n  (emit \"dirty-" + r.name +
                              "\" (car (gimp-image-is-dirty image)))\n");
  return s;
}

size_t light_renders() { return chart_cases().size(); }
