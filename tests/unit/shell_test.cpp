// SPDX-License-Identifier: GPL-3.0-or-later
// The shell core in-process: band splitting, the trace's fixed text, the
// refusals and the display check, as both GIMP plug-ins use them.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "color/light.h"
#include "locales.h"
#include "shell/bands.h"
#include "shell/display.h"
#include "shell/light_choice.h"
#include "shell/neutral_log.h"
#include "shell/operation.h"
#include "shell/refusals.h"
#include "shell/remaining_cast.h"
#include "shell/trace.h"

namespace {

// Fixes the behaviour of the shell code with tables of inputs and exact results. Pure functions
// (bands, trace, refusals, labels, casts) take literal values, so their tests need no running
// GIMP. The band tests feed the output of split_into_bands to largest_band_pixels, and the cast
// tests feed setting_for_cast to remaining_cast_text, so a change in the first of a pair can fail
// checks on the second. The display and log tests change the process environment and depend on the
// order of their steps.
struct BandCase {
  const char* name;
  PixelRect rect;
  int tile_height;
  int tiles_per_band;
  std::vector<std::pair<int, int>> bands;  // top, rows
};

// Bands end on multiples of the tile height counted from row 0, not from the top of the rectangle.
// With top 60, 80 rows and tiles of 64, the first band stops at row 64 after 4 rows, the next
// takes 64, and the last takes the remaining 12.
TEST(ShellBands, SplitIntoWholeTileRows) {
  // The edge rows pin the arithmetic. A top of -10 must reach the boundary at 0 first, so division
  // has to round down, not toward zero. A zero tile height or count acts as one. In the last row
  // 2^20 times 2^20 does not fit an int, yet one band must still cover everything.
  const std::vector<BandCase> cases = {
      {"empty", {0, 0, 0, 10}, 64, 1, {}},
      {"no rows", {3, 5, 10, 0}, 64, 1, {}},
      {"inside one tile", {0, 10, 5, 20}, 64, 1, {{10, 20}}},
      {"starts on a boundary", {0, 128, 7, 150}, 64, 1, {{128, 64}, {192, 64}, {256, 22}}},
      {"starts inside a tile", {2, 60, 7, 80}, 64, 1, {{60, 4}, {64, 64}, {128, 12}}},
      {"short first band ends exactly", {0, 63, 1, 1}, 64, 1, {{63, 1}}},
      {"one row", {0, 100, 30000, 1}, 64, 1, {{100, 1}}},
      {"one column", {9, 0, 1, 130}, 64, 1, {{0, 64}, {64, 64}, {128, 2}}},
      {"several tiles a band", {0, 30, 4, 300}, 64, 2, {{30, 98}, {128, 128}, {256, 74}}},
      {"band taller than the rectangle", {0, 5, 4, 40}, 64, 1000, {{5, 40}}},
      {"tile height one", {0, 7, 2, 3}, 1, 1, {{7, 1}, {8, 1}, {9, 1}}},
      {"negative top", {0, -10, 4, 80}, 64, 1, {{-10, 10}, {0, 64}, {64, 6}}},
      {"nonsense tile height", {0, 0, 4, 3}, 0, 0, {{0, 1}, {1, 1}, {2, 1}}},
      {"huge band", {0, 1, 5, 2000000000}, 1 << 20, 1 << 20, {{1, 2000000000}}},
  };
  for (const BandCase& c : cases) {
    const std::vector<PixelRect> bands = split_into_bands(c.rect, c.tile_height, c.tiles_per_band);
    std::vector<std::pair<int, int>> got;
    for (const PixelRect& band : bands) {
      // Splitting is by rows alone: x and width pass through untouched.
      EXPECT_EQ(band.x, c.rect.x) << c.name;
      EXPECT_EQ(band.width, c.rect.width) << c.name;
      got.emplace_back(band.y, band.height);
    }
    // Comparing whole lists also catches a missing, extra or misplaced band.
    EXPECT_EQ(got, c.bands) << c.name;
  }
}

// The count is the budget divided by the bytes of one tile row, rounded down, and at least one.
// For width 1000 at 4 bytes and 64 rows, 4194304 / 256000 is 16.4, giving 16.
TEST(ShellBands, TilesPerBandFillTheBudget) {
  struct Case {
    int width, bpp, tile_height;
    size_t budget;
    int tiles;
  };
  const Case cases[] = {
      {1000, 4, 64, 4 << 20, 16},       // 256000 bytes a tile row
      {1000, 3, 64, 4 << 20, 21},       // 192000
      {5000, 4, 64, 4 << 20, 3},        // 1280000
      {100000, 4, 64, 4 << 20, 1},      // a tile row over the budget: still one
      {2000000000, 4, 64, 4 << 20, 1},  // no overflow on huge widths
      {1, 1, 1, 4 << 20, 4 << 20},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tiles_per_band(c.width, c.bpp, c.tile_height, c.budget), c.tiles)
        << c.width << " x " << c.bpp;
}

TEST(ShellBands, LargestBand) {
  EXPECT_EQ(largest_band_pixels({}), 0u);
  // The rectangle splits into 4, 64 and 12 rows, so the middle band is the largest, not the first.
  EXPECT_EQ(largest_band_pixels(split_into_bands({0, 60, 7, 80}, 64, 1)), 7u * 64);
  // 2.5 billion is past the largest 32-bit signed int, so the product must be widened before
  // multiplying.
  EXPECT_EQ(pixels_in({0, 0, 50000, 50000}), 2500000000u);
}

// Scripts read these lines: the text is fixed, written out here by hand.
TEST(ShellTrace, FixedText) {
  // Channels come first in the arguments, then x, y, width and height. The leading newline and the
  // space before the first line break are part of the text.
  EXPECT_EQ(trace_begin(4, 3, -2, 19, 13),
            "\nL315: **** Begin of temperature: **** \nL326: Channels: 4\nL327: x:3, y:-2\n"
            "L328: w:19, h:13\n");
  EXPECT_EQ(trace_end(), "L368: **** End of temperature **** \n");
  for (const char* line :
       {"L315: **** Begin of temperature: **** ", "L326: Channels: 3", "L327: x:0, y:0",
        "L328: w:1, h:1", "L368: **** End of temperature **** "})
    EXPECT_TRUE(is_trace_line(line)) << line;
  // A match needs a known number, the colon and the space, all at the very start of the line, so a
  // prefix such as GIMP-Warning rules it out.
  for (const char* line : {"", "L3", "L316: x", "L315:x", "Lots of things", "GIMP-Warning: L315: "})
    EXPECT_FALSE(is_trace_line(line)) << line;
}

const DrawableFacts RGB_LAYER = {true, false, false, false, false, false, true, false};

// A copy of `facts` with `change` made to it.
template <typename Change>
DrawableFacts with(DrawableFacts facts, Change change) {
  change(facts);
  return facts;
}

// The drawable's kind decides alike for a procedure that changes it and one
// that only reads it.
TEST(ShellRefusals, DrawableKinds) {
  const DrawableFacts rgb = RGB_LAYER;
  struct Case {
    const char* name;
    DrawableFacts facts;
    RefusalStatus status;
    const char* start;  // the message begins with this
  };
  const Case cases[] = {
      {"rgb", rgb, RefusalStatus::None, nullptr},
      {"missing", with(rgb, [](DrawableFacts& f) { f.exists = false; }),
       RefusalStatus::CallingError, "Color temperature needs a drawable"},
      {"mask",
       with(rgb, [](DrawableFacts& f) { f.is_layer_mask = f.is_channel = true, f.is_rgb = false; }),
       RefusalStatus::ExecutionError,
       "Color temperature works on layers; the selected drawable is a layer mask."},
      {"channel", with(rgb, [](DrawableFacts& f) { f.is_channel = true, f.is_rgb = false; }),
       RefusalStatus::ExecutionError,
       "Color temperature works on layers; the selected drawable is a channel."},
      {"group", with(rgb, [](DrawableFacts& f) { f.is_group = true; }),
       RefusalStatus::ExecutionError, "Color temperature works on single layers"},
      {"gray", with(rgb, [](DrawableFacts& f) { f.is_gray = true, f.is_rgb = false; }),
       RefusalStatus::ExecutionError,
       "Color temperature works on RGB layers; the selected layer is grayscale."},
      {"indexed", with(rgb, [](DrawableFacts& f) { f.is_indexed = true, f.is_rgb = false; }),
       RefusalStatus::ExecutionError,
       "Color temperature works on RGB layers; the selected layer is indexed."},
  };
  for (const Case& c : cases)
    for (const DrawableUse use : {DrawableUse::Change, DrawableUse::Read}) {
      const Refusal refusal = drawable_refusal(c.facts, use);
      EXPECT_EQ(refusal.status, c.status) << c.name;
      EXPECT_FALSE(refusal.in_gimp_words) << c.name;
      if (!c.start) {
        EXPECT_EQ(refusal.message, nullptr) << c.name;
      } else {
        ASSERT_NE(refusal.message, nullptr) << c.name;
        EXPECT_EQ(std::string(refusal.message).rfind(c.start, 0), 0u)
            << c.name << ": " << refusal.message;
      }
    }
}

// Locked pixels stop a change, in GIMP's own words (the message id of its
// catalogues), and never a read; what is no RGB layer is refused as that,
// locked or not.
TEST(ShellRefusals, LockedPixels) {
  struct Case {
    const char* name;
    DrawableFacts facts;
    const char* change_start;  // the change's refusal begins with this; nullptr: GIMP's words
    bool read_refused;
  };
  const auto locked = [](DrawableFacts f) {
    f.content_locked = true;
    return f;
  };
  const Case cases[] = {
      {"rgb", locked(RGB_LAYER), nullptr, false},
      {"mask",
       locked(
           with(RGB_LAYER,
                [](DrawableFacts& f) { f.is_layer_mask = f.is_channel = true, f.is_rgb = false; })),
       "Color temperature works on layers; the selected drawable is a layer mask.", true},
      {"channel",
       locked(with(RGB_LAYER, [](DrawableFacts& f) { f.is_channel = true, f.is_rgb = false; })),
       "Color temperature works on layers; the selected drawable is a channel.", true},
      {"group", locked(with(RGB_LAYER, [](DrawableFacts& f) { f.is_group = true; })),
       "Color temperature works on single layers", true},
      {"gray",
       locked(with(RGB_LAYER, [](DrawableFacts& f) { f.is_gray = true, f.is_rgb = false; })),
       "Color temperature works on RGB layers; the selected layer is grayscale.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Refusal change = drawable_refusal(c.facts, DrawableUse::Change);
    EXPECT_EQ(change.status, RefusalStatus::ExecutionError);
    ASSERT_NE(change.message, nullptr);
    if (c.change_start) {
      EXPECT_FALSE(change.in_gimp_words);
      EXPECT_EQ(std::string(change.message).rfind(c.change_start, 0), 0u) << change.message;
    } else {
      // GIMP's msgid, as msgunfmt shows it in gimp20.mo and gimp30.mo.
      EXPECT_TRUE(change.in_gimp_words);
      EXPECT_STREQ(change.message,
                   "Item '%s' (%d) cannot be modified because its contents are locked");
    }
    const Refusal read = drawable_refusal(c.facts, DrawableUse::Read);
    EXPECT_EQ(read.status, c.read_refused ? RefusalStatus::ExecutionError : RefusalStatus::None);
    EXPECT_FALSE(read.in_gimp_words);
  }
  // The alpha lock is no fact of ours: an unlocked layer is changed.
  EXPECT_EQ(drawable_refusal(RGB_LAYER, DrawableUse::Change).status, RefusalStatus::None);
}

TEST(ShellRefusals, DrawableCount) {
  EXPECT_EQ(drawable_count_refusal(1).status, RefusalStatus::None);
  EXPECT_EQ(drawable_count_refusal(0).status, RefusalStatus::CallingError);
  EXPECT_STREQ(drawable_count_refusal(0).message,
               "Color temperature needs a drawable to work on, and none was given.");
  EXPECT_STREQ(drawable_count_refusal(2).message,
               "Color temperature works on one drawable at a time; select just one.");
}

// Fixed answers for the callback that tries the display, so the result does not depend on the
// machine running the test.
bool display_opens() { return true; }
bool no_display() { return false; }

TEST(ShellDisplay, ExportsOnlyXDisplayNames) {
  // Gives DISPLAY a known value, overwriting any present one; the later checks build on what each
  // call leaves behind.
  setenv("DISPLAY", ":99", 1);
  EXPECT_TRUE(display_available("otherhost:3.0", display_opens));
  EXPECT_STREQ(std::getenv("DISPLAY"), "otherhost:3.0");
  // A Wayland name must not reach DISPLAY, so the value from the first call stays.
  EXPECT_FALSE(display_available("wayland-0", no_display));
  EXPECT_STREQ(std::getenv("DISPLAY"), "otherhost:3.0");
  // Without a name there is nothing to export, but the callback still decides the answer.
  EXPECT_TRUE(display_available(nullptr, display_opens));
  EXPECT_STREQ(std::getenv("DISPLAY"), "otherhost:3.0");
}

TEST(ShellOperation, UndoLabelAsGimpMakesIt) {
  // A single underscore marks a mnemonic and is dropped, while a doubled one leaves one
  // underscore: A__b_c becomes A_bc. The octal bytes are the UTF-8 ellipsis character, cut from
  // the end like three dots.
  for (const auto& [menu, label] : std::vector<std::pair<const char*, const char*>>{
           {"_Color temperature...", "Color temperature"},
           {"Color temperature\342\200\246", "Color temperature"},
           {"A__b_c", "A_bc"},
           {"Dots... inside", "Dots... inside"},
           {"Two... ends...", "Two... ends..."},  // GIMP looks at the first "..." only
           {"", ""}})
    EXPECT_EQ(undo_label_of(menu), label) << menu;
}

TEST(ShellOperation, ReleaseLineAndExactTemperatures) {
  // GIMP shows the line under the slider's tooltip: the product's name and
  // release, as a user reads them.
  const std::string ours = operation_temperature_blurb("Warms or cools.");
  EXPECT_EQ(ours, "Warms or cools.\nQuorvant Temperature " QUORVANT_VERSION);
  EXPECT_TRUE(is_this_release(ours.c_str()));
  for (const char* other :
       {"Warms or cools.", "Quorvant Temperature " QUORVANT_VERSION,
        "x\nQuorvant Temperature 0.0.0", "x\nQuorvant Temperature " QUORVANT_VERSION "1",
        "x\nquorvant:temperature " QUORVANT_VERSION, ""})
    EXPECT_FALSE(is_this_release(other)) << other;
  EXPECT_FALSE(is_this_release(nullptr));
  // Up to six decimals pass unchanged, -0 too (it renders as +0); more do not.
  for (double t : {0.0, -0.0, 0.37, -0.58, 1.0, -1.0, 0.123456, -0.999999})
    EXPECT_TRUE(operation_takes_exactly(t)) << t;
  for (double t : {0.3700004, 0.1234567, 1e-7, -0.6000000238418579})
    EXPECT_FALSE(operation_takes_exactly(t)) << t;
}

TEST(ShellRemainingCast, SaysWhatIsLeftAndWhy) {
  // A green cast of about 8.5 levels: no angle reaches it; the best setting
  // takes off one of its two components and leaves 6 levels.
  const Cast green{-6, -6};
  const NeutralSetting for_green = setting_for_cast(green, 30);
  EXPECT_EQ(remaining_cast_text(green, for_green),
            "a green cast of 6 levels remains: the angle cannot reach it");
  // Beyond 50 levels of blue: the temperature stops at 1.
  const Cast far{70, -10};
  const NeutralSetting for_far = setting_for_cast(far, 30);
  EXPECT_EQ(for_far.temperature, 1.0);
  // Only the start is compared, because the number of levels that follows is not fixed here.
  EXPECT_EQ(remaining_cast_text(far, for_far).rfind("a blue cast of ", 0), 0u)
      << remaining_cast_text(far, for_far);
  EXPECT_NE(remaining_cast_text(far, for_far).find("the temperature cannot go further"),
            std::string::npos);
  // Removed but for rounding: nothing to say.
  EXPECT_EQ(remaining_cast_text({12, -7}, setting_for_cast({12, -7}, 30)), "");
  // The colour and size come from the remainder in the setting: 0.6 and 0.6 have length 0.85,
  // which rounds to 1 and takes the singular "level".
  EXPECT_EQ(remaining_cast_text({4, 4}, NeutralSetting{0, 30, {0.6, 0.6}}),
            "a magenta cast of 1 level remains: the angle cannot reach it");
  // The signs of u and v choose the colour, and a small second component does not change it: {5,
  // -1} is still blue.
  for (const auto& [cast, name] : std::vector<std::pair<Cast, std::string>>{{{5, 0}, "blue"},
                                                                            {{4, 4}, "magenta"},
                                                                            {{0, 5}, "red"},
                                                                            {{-5, 0}, "yellow"},
                                                                            {{-4, -4}, "green"},
                                                                            {{0, -5}, "cyan"},
                                                                            {{5, -1}, "blue"}})
    EXPECT_EQ(cast_colour(cast), name) << cast.u << "," << cast.v;
}

// The dialogs' debug lines keep their decimal point in a German GIMP, where
// printf would write 0,35.
TEST(ShellNeutralLog, NumbersIgnoreTheLocale) {
  ASSERT_TRUE(scratch_locales().made) << scratch_locales().why;
  setenv("LOCPATH", scratch_locales().path.c_str(), 1);
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  const NeutralSetting setting{-0.35, 60, {}};
  const std::string picked = picked_log_line(12, 7, setting, "eine Zeile");
  const std::string automatic = auto_log_line(6000, 4000, 152.6, setting, "");
  const std::string declined = auto_declined_log_line(640, 480, 7.4, "ein Grund");
  const std::string light = light_log_line(3200, DAYLIGHT, setting, "");
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(picked, "picked (12, 7): temperature -0.35, angle 60; eine Zeile");
  EXPECT_EQ(automatic, "auto over 6000x4000 in 153 ms: temperature -0.35, angle 60; ");
  EXPECT_EQ(declined, "auto over 640x480 in 7 ms: left as it is; ein Grund");
  EXPECT_EQ(light, "light 3200 K to daylight: temperature -0.35, angle 60; ");
}

// The Light rows: the kelvin field holds the state, the choice names it;
// daylight is D65, shown as its 6504 K.
TEST(ShellLightChoice, FieldAndChoiceAgree) {
  const int daylight = light_choice_daylight();
  ASSERT_NE(daylight, light_choice_custom());
  EXPECT_EQ(light_field_for_choice(daylight, 3000), DAYLIGHT_FIELD_KELVIN);
  EXPECT_EQ(light_kelvin_of_field(DAYLIGHT_FIELD_KELVIN), DAYLIGHT);
  EXPECT_EQ(light_kelvin_of_field(6500), 6500);
  for (int entry = 0; entry < light_choice_custom(); ++entry) {
    const double field = light_field_for_choice(entry, 0);
    EXPECT_EQ(light_choice_for_field(field), entry) << light_choice_label(entry);
  }
  EXPECT_EQ(light_choice_for_field(4321), light_choice_custom());
  EXPECT_EQ(light_field_for_choice(light_choice_custom(), 4321), 4321);
  for (const auto& [kelvin, valid] : std::vector<std::pair<double, bool>>{{DAYLIGHT, true},
                                                                          {1667, true},
                                                                          {25000, true},
                                                                          {1000, false},
                                                                          {25001, false},
                                                                          {-5, false}})
    EXPECT_EQ(light_kelvin_valid(kelvin), valid) << kelvin;
}

// The same light on both sides asks for nothing; tungsten under a daylight
// setting lies beyond the model's reach, and the line says so.
TEST(ShellLightChoice, OutcomeSaysWhatIsOutOfReach) {
  const LightOutcome same = light_outcome(3200, 3200, 30);
  EXPECT_EQ(same.setting.temperature, 0);
  EXPECT_EQ(same.line, "");
  const LightOutcome tungsten = light_outcome(2856, DAYLIGHT, 30);
  EXPECT_EQ(tungsten.setting.temperature, -1.0);
  EXPECT_NE(tungsten.line.find("the temperature cannot go further"), std::string::npos)
      << tungsten.line;
}

}  // namespace
