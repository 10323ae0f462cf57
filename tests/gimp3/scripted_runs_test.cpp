// SPDX-License-Identifier: GPL-3.0-or-later
// Scripted runs inside a real, headless GIMP 3: the registration as the PDB
// reports it, non-interactive and last-values runs, refusals, selection
// bounds, the trace, a 16-bit image, the table of every precision
// (tests/support/precision_table.h) and a run from Python. The renders go
// through GIMP's own copy of the operation where it is this release's, and
// the pixel cases run once more on the transfer path in the same session,
// to give the same bytes and leave the image in the same state. All
// Script-Fu cases share one GIMP session and the Python cases another; two
// short sessions show the transfer path taking over where GIMP has another
// release of the operation or none. The four run side by side, started once
// for the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <regex>
#include <sstream>
#include <tuple>

#include "color/transform.h"
#include "core/controls.h"
#include "fixtures.h"
#include "gimp3_session.h"
#include "light_reference.h"
#include "locales.h"
#include "neutral_search.h"
#include "precision_table.h"
#include "trace_blocks.h"

namespace {

const Fixture RGB_FIXTURE = make_fixture(23, 17, 3, 1);
const Fixture RGBA_FIXTURE = make_fixture(19, 13, 4, 2);
const Fixture SMALL_RGB = make_fixture(5, 4, 3, 3);
// Taller than several tile rows: the render works in bands of tile rows.
const Fixture TALL_FIXTURE = make_fixture(37, 150, 3, 4);
const Fixture PYTHON_FIXTURE = make_fixture(16, 11, 4, 5);
// Read as 16-bit values v * 257.
const Fixture DEEP_FIXTURE = make_fixture(21, 14, 3, 6);
// The precision table's photo, and its setting (which the operation takes
// exactly, so that both paths run).
const Fixture PRECISION_PHOTO = make_fixture(128, 96, 3, 12);
const TemperatureVals PRECISION_SETTINGS = {0.3, 30, 6};
// Feathered selections at high precision: GIMP blends the edge in both
// paths, of the filter's result and of the shadow buffer's.
const char* const FEATHERED_PRECISIONS[] = {"u16-linear", "u16-perceptual", "float-linear"};
// Large enough for a feathered edge between the adjusted core and the
// untouched corners.
const Fixture FEATHER_RGB = make_fixture(48, 36, 3, 7);
const Fixture FEATHER_RGBA = make_fixture(40, 30, 4, 8);
// Moved by (10, 6) on a canvas of its own size: partly outside the image.
const Fixture OFFSET_FIXTURE = make_fixture(30, 20, 3, 9);

const TemperatureVals RGB_SETTINGS = {0.73, 52, -12};
const TemperatureVals RGBA_SETTINGS = {-0.61, 17, 9};
const TemperatureVals SELECTION_SETTINGS = {0.5, 40, 5};
const TemperatureVals TALL_SETTINGS = {-0.44, 33, 6};
const TemperatureVals SEEDED = {-0.35, 70, 8};
const TemperatureVals PYTHON_SETTINGS = {0.37, 52, 7};
const TemperatureVals DEEP_SETTINGS = {0.62, 41, -9};
// A 12 x 9 grey of 128 cast by the model at CAST_T, CAST_A: the setting that
// removes it is -CAST_T at CAST_A, up to the bytes' rounding.
constexpr double CAST_T = 0.6;
constexpr int CAST_A = 40;
std::vector<unsigned char> cast_grey() {
  const unsigned char grey[3] = {128, 128, 128};
  unsigned char cast[3];
  transform_pixel(grey, cast, make_chroma_shift(CAST_A), CAST_T, 0);
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 12 * 9; ++i) bytes.insert(bytes.end(), cast, cast + 3);
  return bytes;
}

namespace ref = light_reference;

unsigned char to_byte(double level) {
  return static_cast<unsigned char>(std::lround(std::clamp(level, 0.0, 255.0)));
}

// Levels as a camera balanced for daylight records them under a light of
// linear white `white` (the tests' own arithmetic): multiplied in linear
// light, encoded as 8-bit sRGB.
std::array<unsigned char, 3> lit(double level, const ref::Rgb& white) {
  return {to_byte(ref::lit_level(level, white.r)), to_byte(ref::lit_level(level, white.g)),
          to_byte(ref::lit_level(level, white.b))};
}
ref::Rgb black_body_white(double kelvin) { return ref::white_of(ref::black_body(kelvin)); }

// A grey chart: greys 100 to 170, one a column, two rows, lit by `white`.
constexpr int CHART_FIRST_GREY = 100, CHART_GREYS = 71, CHART_ROWS = 2;
std::vector<unsigned char> lit_grey_chart(const ref::Rgb& white) {
  std::vector<unsigned char> bytes;
  for (int row = 0; row < CHART_ROWS; ++row)
    for (int grey = 0; grey < CHART_GREYS; ++grey) {
      const std::array<unsigned char, 3> pixel = lit(CHART_FIRST_GREY + grey, white);
      bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    }
  return bytes;
}

// The light procedure's cases: a chart lit by `kelvin`, the setting for
// `kelvin` to `intended` (0: left out, daylight) applied to it. Below
// 3300 K the model's reach, and near 6500 K the black body's magenta beside
// D65, leave more than a quarter.
struct LightCase {
  double kelvin;
  double intended;
};
const LightCase LIGHT_CASES[] = {{3300, 0},
                                 {4000, 0},
                                 {5000, 0},
                                 {6200, 0},
                                 {7000, 0},
                                 {10000, 0},
                                 {16000, 0},
                                 // A photo lit at 4000 K made to look lit at 5000 K.
                                 {4000, 5000}};
// The Python session renders each case's chart, and two more with
// daylight: the intended temperature given, and the light itself.
constexpr size_t LIGHT_RENDERS = std::size(LIGHT_CASES) + 2;
std::string light_key(const LightCase& c) {
  return "light-" + std::to_string(static_cast<int>(c.kelvin)) + "-" +
         std::to_string(static_cast<int>(c.intended));
}

// Auto's layer: one grey lit by a black body, a cast a light causes.
constexpr double AUTO_LIGHT_KELVIN = 4500;
std::vector<unsigned char> lit_grey() {
  const std::array<unsigned char, 3> pixel = lit(128, black_body_white(AUTO_LIGHT_KELVIN));
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 12 * 9; ++i) bytes.insert(bytes.end(), pixel.begin(), pixel.end());
  return bytes;
}

// Layers of mostly one colour, a few levels of grain on it, where Auto
// leaves the setting as it is, and the reason it gives.
struct DeclinedCase {
  const char* name;
  std::array<int, 3> colour;
  const char* reason;
};
const DeclinedCase AUTO_DECLINED[] = {
    // Moss: green, far across the line of the lights' casts.
    {"moss",
     {78, 112, 52},
     "no light gives this tint, so the colors look like the "
     "scene's own"},
    // Autumn leaves: where a light of about 2000 K would put a grey, twice
    // the model's reach.
    {"autumn-leaves",
     {200, 96, 20},
     "a cast this strong is more often the scene's color than the light's; for a "
     "photo under a very warm light, choose the light under Light"},
    // A night scene: nothing of middling brightness.
    {"night", {12, 10, 14}, "nothing to go by: no pixel is of middling brightness"},
};
constexpr int DECLINED_WIDTH = 40, DECLINED_HEIGHT = 30;
std::vector<unsigned char> grainy(const std::array<int, 3>& colour) {
  std::vector<unsigned char> bytes;
  for (unsigned i = 0; i < unsigned(DECLINED_WIDTH * DECLINED_HEIGHT); ++i) {
    const unsigned n = (i + 1) * 2654435761u;
    for (int c = 0; c < 3; ++c)
      bytes.push_back(to_byte(colour[c] + static_cast<int>((n >> (8 * c + 4)) % 7) - 3));
  }
  return bytes;
}

// More decimals than the operation keeps: rendered as given, on the transfer path.
const TemperatureVals INEXACT_SETTINGS = {0.3700004, 30, 5};
// What a last-values call passes besides the run mode: never what it gets.
const char LAST_VALUES_ARGUMENTS[] = "#:temperature 0.9 #:angle 80 #:exposure 40";

// GIMP 3's own serialisation of the procedure's settings.
std::string stored_text(const TemperatureVals& s) {
  std::ostringstream out;
  out << "# settings\n(temperature " << s.temperature << ")\n(angle " << s.angle << ")\n(exposure "
      << s.exposure << ")\n# end of settings\n";
  return out.str();
}

// Stored last values a hand, a crash or a full disk may leave.
const std::vector<std::pair<std::string, std::string>>& unusable_stored_texts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"out-of-range", "(temperature 5.0)\n(angle 12)\n(exposure 4)\n"},
      {"garbage", "this is not a config file\n"},
      {"nan", "(temperature nan)\n(angle 12)\n(exposure 4)\n"},
      {"cut-short", "# settings\n(temperature 0.25)\n(angle 1"},
  };
  return texts;
}

// Stored last values with some left out or given twice (by hand, say):
// read as GIMP's own reader reads them, a value left out at its default, of
// two the last. Empty: all at their defaults.
struct ReadableStored {
  std::string name;
  std::string text;
  TemperatureVals settings;
};
const std::vector<ReadableStored>& readable_stored_texts() {
  static const std::vector<ReadableStored> texts = {
      {"empty", "", DEFAULT_VALS},
      {"temperature-alone", "(temperature 0.59999999999999998)\n", {0.6, 30, 0}},
      {"no-temperature", "(angle 45)\n(exposure 12)\n", {0.0, 45, 12}},
      {"twice", "(temperature 0.25)\n(angle 12)\n(exposure 3)\n(angle 40)\n", {0.25, 40, 3}},
  };
  return texts;
}

std::string scheme_string(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return quoted + "\"";
}

std::string settings_args(const TemperatureVals& s) {
  std::ostringstream out;
  out.precision(17);
  out << "#:temperature " << s.temperature << " #:angle " << s.angle << " #:exposure "
      << s.exposure;
  return out.str();
}

std::string call(const std::string& run_mode, const std::string& drawables,
                 const std::string& args) {
  return "(quorvant-temperature #:run-mode " + run_mode + " #:image image #:drawables " +
         drawables + " " + args + ")";
}

std::string noninteractive(const TemperatureVals& s) {
  return call("RUN-NONINTERACTIVE", "(vector layer)", settings_args(s));
}

std::string last_values() {
  return call("RUN-WITH-LAST-VALS", "(vector layer)", LAST_VALUES_ARGUMENTS);
}

std::string make_layer(const Fixture& f) {
  return "(make-layer " + std::to_string(f.width) + " " + std::to_string(f.height) + " " +
         (f.bpp == 4 ? "RGBA-IMAGE " : "RGB-IMAGE ") + scheme_vector(f.bytes) + ")";
}

// A case is one image made from a fixture, some calls on it and the pixels
// emitted afterwards, with what else a render could have changed: the
// selection, filters, channels, guides and parasites. Each is caught on its
// own so one failure loses nothing else.
std::string run_case(const std::string& name, const Fixture& f, const std::string& calls) {
  return "(catch (emit \"case-error\" \"" + name + "\")\n (let* ((made " + make_layer(f) +
         ") (image (car made)) (layer (cadr made)))\n  " + calls + "\n  (emit-pixels \"" + name +
         "\" layer)\n  (emit \"dirty-" + name +
         "\" (gimp-image-is-dirty image))\n  (emit \"parasites-" + name +
         "\" (gimp-image-get-parasite-list image))\n  (emit \"state-" + name +
         "\" (gimp-selection-bounds image) (gimp-drawable-get-filters layer) "
         "(gimp-image-get-channels image) (gimp-image-find-next-guide image 0) "
         "(gimp-item-get-parasite-list layer) (gimp-drawable-get-offsets layer))\n  (emit-pixels "
         "\"selection-" +
         name + "\" (gimp-image-get-selection image))\n  (gimp-image-delete image)))\n";
}

struct PixelCase {
  std::string name;
  const Fixture* fixture;
  std::string calls;
};

std::string feathered_ellipse(int x, int y, int w, int h) {
  return "(gimp-context-set-feather #t) (gimp-context-set-feather-radius 6 6)\n  "
         "(gimp-image-select-ellipse image CHANNEL-OP-REPLACE " +
         std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
         std::to_string(h) + ")\n  (gimp-context-set-feather #f)\n  ";
}

// The cases that run on both paths.
const std::vector<PixelCase>& pixel_cases() {
  static const std::vector<PixelCase> cases = {
      {"rgb", &RGB_FIXTURE, noninteractive(RGB_SETTINGS)},
      {"rgba", &RGBA_FIXTURE, noninteractive(RGBA_SETTINGS)},
      // The adjustment keeps alpha: a lock of it changes nothing.
      {"alpha-locked", &RGBA_FIXTURE,
       "(gimp-layer-set-lock-alpha layer #t)\n  " + noninteractive(RGBA_SETTINGS)},
      {"upper-bound", &SMALL_RGB, noninteractive({1.0, 30, 0})},
      {"lower-bound", &SMALL_RGB, noninteractive({-1.0, 30, 0})},
      {"selection", &RGB_FIXTURE,
       "(gimp-image-select-rectangle image CHANNEL-OP-REPLACE 5 7 10 10)\n  " +
           noninteractive(SELECTION_SETTINGS)},
      {"tall", &TALL_FIXTURE,
       "(gimp-image-select-rectangle image CHANNEL-OP-REPLACE 3 50 30 90)\n  " +
           noninteractive(TALL_SETTINGS)},
      {"feathered", &FEATHER_RGB, feathered_ellipse(4, 3, 40, 30) + noninteractive(RGB_SETTINGS)},
      {"feathered-rgba", &FEATHER_RGBA,
       feathered_ellipse(3, 2, 34, 26) + noninteractive(RGBA_SETTINGS)},
      // Two rectangles, not touching: one selection, not a rectangle.
      {"two-rectangles", &RGB_FIXTURE,
       "(gimp-image-select-rectangle image CHANNEL-OP-REPLACE 2 2 8 5)\n  "
       "(gimp-image-select-rectangle image CHANNEL-OP-ADD 13 9 7 6)\n  " +
           noninteractive(SELECTION_SETTINGS)},
      // The layer at (10, 6), the selection over the canvas's top left:
      // the layer's own (0, 0, 10, 6).
      {"partly-outside", &OFFSET_FIXTURE,
       "(gimp-layer-set-offsets layer 10 6)\n  "
       "(gimp-image-select-rectangle image CHANNEL-OP-REPLACE 0 0 20 12)\n  " +
           noninteractive(SELECTION_SETTINGS)},
      {"missing-the-layer", &OFFSET_FIXTURE,
       "(gimp-layer-set-offsets layer 10 6)\n  "
       "(gimp-image-select-rectangle image CHANNEL-OP-REPLACE 0 0 8 5)\n  "
       "(gimp-image-clean-all image)\n  " +
           noninteractive(SELECTION_SETTINGS)},
      {"last-values-seeded", &RGB_FIXTURE, last_values()},
      {"inexact-temperature", &RGB_FIXTURE, noninteractive(INEXACT_SETTINGS)},
  };
  return cases;
}

// Renders of the pixel cases, all but the one whose selection misses the layer.
constexpr size_t PIXEL_CASE_RENDERS = 13;
// Of those, what the merge pass leaves to the transfer path.
constexpr size_t PIXEL_CASES_NOT_MERGED = 1;  // the inexact temperature

const char TRANSFER_SUFFIX[] = "@transfer";

enum class RefusedBy {
  Interpreter,  // the arguments' declared ranges, before the plug-in runs
  PlugIn,       // the plug-in itself, with its own message
};

struct Refusal {
  std::string name;
  std::string target;     // the drawable: a Scheme expression over image and layer
  std::string drawables;  // the drawables argument, over target
  std::string args;
  RefusedBy by;
  bool layer_stays_rgb;  // the fixture layer keeps its RGB bytes
  std::string run_mode = "RUN-NONINTERACTIVE";
  // GIMP's own sentence about the target, a format to be given its name
  // and id; none where the words are the plug-in's.
  const char* about_target = nullptr;
};

const std::vector<Refusal>& refusals() {
  static const std::vector<Refusal> list = {
      {"temperature-above", "layer", "(vector target)",
       "#:temperature 1.0000001 #:angle 30 #:exposure 0", RefusedBy::Interpreter, true},
      {"temperature-below", "layer", "(vector target)",
       "#:temperature -1.5 #:angle 30 #:exposure 0", RefusedBy::Interpreter, true},
      {"angle-0", "layer", "(vector target)", "#:temperature 0.5 #:angle 0 #:exposure 0",
       RefusedBy::Interpreter, true},
      {"angle-90", "layer", "(vector target)", "#:temperature 0.5 #:angle 90 #:exposure 0",
       RefusedBy::Interpreter, true},
      {"exposure-above", "layer", "(vector target)", "#:temperature 0.5 #:angle 30 #:exposure 51",
       RefusedBy::Interpreter, true},
      {"exposure-below", "layer", "(vector target)", "#:temperature 0.5 #:angle 30 #:exposure -51",
       RefusedBy::Interpreter, true},
      {"no-drawable", "layer", "(vector)", "#:temperature 0.5", RefusedBy::PlugIn, true},
      {"two-drawables", "(second-layer image layer)", "(vector layer target)", "#:temperature 0.5",
       RefusedBy::PlugIn, true},
      {"gray-layer", "(gray-layer)", "(vector target)", "#:temperature 0.5", RefusedBy::PlugIn,
       true},
      {"indexed-layer", "(indexed-layer image layer)", "(vector target)", "#:temperature 0.5",
       RefusedBy::PlugIn, false},
      {"channel", "(new-channel image)", "(vector target)", "#:temperature 0.5", RefusedBy::PlugIn,
       true},
      {"layer-mask", "(new-mask layer)", "(vector target)", "#:temperature 0.5", RefusedBy::PlugIn,
       true},
      {"layer-group", "(group-around image layer)", "(vector target)", "#:temperature 0.5",
       RefusedBy::PlugIn, true},
      {"gray-last-values", "(gray-layer)", "(vector target)", "", RefusedBy::PlugIn, true,
       "RUN-WITH-LAST-VALS"},
      // What is no layer is refused as that, its pixels locked or not.
      {"locked-channel", "(locked (new-channel image))", "(vector target)", "#:temperature 0.5",
       RefusedBy::PlugIn, true},
      {"mask-of-locked-layer", "(mask-of-locked layer)", "(vector target)", "#:temperature 0.5",
       RefusedBy::PlugIn, true},
  };
  return list;
}

// What GIMP 3's PDB says of an item whose pixels are locked (msgid of
// GIMP's catalogue gimp30), as its own filters refuse it.
const char LOCKED[] = "Item '%s' (%d) cannot be modified because its contents are locked";

// Pixels locked ("Lock pixels"), on the layer or on a group above it:
// refused in GIMP's words in every run mode, the interactive one before it
// looks for a display, on both render paths. GIMP's merge of the operation
// would write into the layer regardless; the transfer path's merge of the
// shadow GIMP refuses, and the run would report success.
const std::vector<Refusal>& locked_refusals() {
  static const std::vector<Refusal> list = {
      {"locked-layer", "(locked layer)", "(vector target)", "#:temperature 0.5", RefusedBy::PlugIn,
       true, "RUN-NONINTERACTIVE", LOCKED},
      {"locked-last-values", "(locked layer)", "(vector target)", "", RefusedBy::PlugIn, true,
       "RUN-WITH-LAST-VALS", LOCKED},
      {"locked-interactive", "(locked layer)", "(vector target)", "", RefusedBy::PlugIn, true,
       "RUN-INTERACTIVE", LOCKED},
      {"in-locked-group", "(in-locked-group image layer)", "(vector target)", "#:temperature 0.5",
       RefusedBy::PlugIn, true, "RUN-NONINTERACTIVE", LOCKED},
  };
  return list;
}

// Builders of drawables the procedure must refuse. Each returns the target
// and leaves its image clean.
const char DRAWABLE_BUILDERS[] = R"SCHEME(
(define (second-layer image layer)
  (let ((l (gimp-layer-copy layer)))
    (gimp-image-insert-layer image l 0 0)
    (gimp-image-clean-all image)
    l))
(define (gray-layer)
  (let* ((gray (gimp-image-new 5 4 GRAY))
         (l (gimp-layer-new gray "gray" 5 4 GRAY-IMAGE 100 LAYER-MODE-NORMAL)))
    (gimp-image-insert-layer gray l 0 0)
    (gimp-drawable-set-pixel l 1 1 '(90 90 90))
    (gimp-drawable-set-pixel l 2 3 '(200 200 200))
    (gimp-image-clean-all gray)
    l))
(define (indexed-layer image layer)
  (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE 16 #f #f "")
  (gimp-image-clean-all image)
  layer)
(define (new-channel image)
  (let ((c (gimp-channel-new image "channel" 5 4 50 '(10 20 30))))
    (gimp-image-insert-channel image c 0 0)
    (gimp-drawable-set-pixel c 1 2 '(77 77 77))
    (gimp-image-clean-all image)
    c))
(define (new-mask layer)
  (let ((m (gimp-layer-create-mask layer ADD-MASK-WHITE)))
    (gimp-layer-add-mask layer m)
    (gimp-drawable-set-pixel m 3 1 '(40 40 40))
    (gimp-image-clean-all (gimp-item-get-image layer))
    m))
(define (group-around image layer)
  (let ((g (gimp-group-layer-new image "group")))
    (gimp-image-insert-layer image g 0 0)
    (gimp-image-reorder-item image layer g 0)
    (gimp-image-clean-all image)
    g))
(define (locked drawable)
  (gimp-item-set-lock-content drawable #t)
  (gimp-image-clean-all (gimp-item-get-image drawable))
  drawable)
(define (in-locked-group image layer)
  (locked (group-around image layer))
  layer)
(define (mask-of-locked layer)
  (let ((m (new-mask layer)))
    (locked layer)
    m))
)SCHEME";

std::string refusal_case(const Refusal& r, const std::string& suffix = "") {
  const std::string n = r.name + suffix;
  std::ostringstream c;
  c << "(catch (emit \"case-error\" \"" << n << "\")\n (let* ((made " << make_layer(SMALL_RGB)
    << ") (image (car made)) (layer (cadr made)) (target " << r.target
    << ") (target-image (gimp-item-get-image target)))\n"
    << "  (emit-pixels \"before-" << n << "\" target)\n"
    << "  (let ((outcome (try (lambda () " << call(r.run_mode, r.drawables, r.args) << "))))\n"
    << "   (emit \"status-" << n << "\" (car outcome))\n"
    << "   (emit-text \"message-" << n << "\" (cadr outcome)))\n"
    << "  (emit-pixels \"after-" << n << "\" target)\n"
    << "  (emit-pixels \"layer-" << n << "\" layer)\n"
    << "  (emit \"item-" << n << "\" target (gimp-item-get-name target))\n"
    << "  (emit \"dirty-" << n
    << "\" (gimp-image-is-dirty target-image) (gimp-image-is-dirty image))\n"
    << "  (if (not (= target-image image)) (gimp-image-delete target-image))\n"
    << "  (gimp-image-delete image)))\n";
  return c.str();
}

std::string build_script_fu(const std::string& profile) {
  std::string s = DRAWABLE_BUILDERS;
  const std::string last = scheme_string(last_values_path(profile));
  // Last values before anything is stored: the defaults, not the arguments.
  s += run_case("last-values-without-stored", RGB_FIXTURE, last_values());
  for (const Refusal& r : refusals()) s += refusal_case(r);
  for (const Refusal& r : locked_refusals()) s += refusal_case(r);
  s += "(use-path \"transfer\")\n";
  for (const Refusal& r : locked_refusals()) s += refusal_case(r, TRANSFER_SUFFIX);
  s += "(use-path \"merge\")\n";
  s += run_case("interactive", SMALL_RGB,
                "(let ((outcome (try (lambda () " + call("RUN-INTERACTIVE", "(vector layer)", "") +
                    ")))) (emit \"status-interactive\" (car outcome)) (emit-text "
                    "\"message-interactive\" (cadr outcome)))\n  (emit \"dirty-interactive\" "
                    "(gimp-image-is-dirty image))");
  // Non-interactive runs and refusals store nothing.
  s += "(emit-text \"stored-after-noninteractive\" (file-text " + last + "))\n";

  // Stored values as GIMP writes them after an interactive run.
  s += "(write-text " + last + " " + scheme_string(stored_text(SEEDED)) + ")\n";
  s += run_case("last-values-stored", RGB_FIXTURE, last_values());
  s += run_case("noninteractive-after-stored", SMALL_RGB, noninteractive(RGB_SETTINGS));
  s += run_case("last-values-after-noninteractive", RGB_FIXTURE, last_values());
  // The same image first run non-interactively: nothing is kept with it either.
  s += run_case("same-image", RGB_FIXTURE, noninteractive(RGB_SETTINGS) + "\n  " + last_values());
  s += "(emit-text \"stored-at-end\" (file-text " + last + "))\n";
  // Stored values that cannot be read whole: a last-values run starts from
  // the defaults, as with nothing stored.
  for (const auto& [name, text] : unusable_stored_texts()) {
    s += "(write-text " + last + " " + scheme_string(text) + ")\n";
    s += run_case("last-values-stored-" + name, RGB_FIXTURE, last_values());
  }
  for (const ReadableStored& stored : readable_stored_texts()) {
    s += "(write-text " + last + " " + scheme_string(stored.text) + ")\n";
    s += run_case("last-values-stored-" + stored.name, RGB_FIXTURE, last_values());
  }
  // An empty parasite on the image, all values at their defaults, comes
  // before a good file in the profile.
  s += "(write-text " + last + " " + scheme_string(stored_text(SEEDED)) + ")\n";
  s += run_case("last-values-empty-parasite", RGB_FIXTURE,
                "(gimp-image-attach-parasite image (list \"GimpProcedureConfigRun-" PLUG_IN_PROC
                "-last\" 0 \"\"))\n  " +
                    last_values());
  // With SEEDED stored: the pixel cases inside GIMP, then on the transfer path.
  for (const PixelCase& c : pixel_cases()) s += run_case(c.name, *c.fixture, c.calls);
  s += "(use-path \"transfer\")\n";
  for (const PixelCase& c : pixel_cases())
    s += run_case(c.name + TRANSFER_SUFFIX, *c.fixture, c.calls);
  s += "(use-path \"merge\")\n";
  return s;
}

// A short session for a GIMP whose operation the plug-in must not merge.
std::string build_unmergeable() {
  return run_case("rgb", RGB_FIXTURE, noninteractive(RGB_SETTINGS));
}

std::string python_call_args(const TemperatureVals& s) {
  std::ostringstream out;
  out.precision(17);
  out << "temperature=" << s.temperature << ", angle=" << s.angle << ", exposure=" << s.exposure;
  return out.str();
}

std::string precision_dir(const std::string& profile) { return profile + "/precision"; }

std::string build_python(const std::string& profile) {
  std::ostringstream s;
  s << R"PYTHON(procedure = Gimp.get_pdb().lookup_procedure('quorvant-temperature')
emit('menu-label', procedure.get_menu_label())
emit('menu-paths', repr(procedure.get_menu_paths()))
emit('image-types', procedure.get_image_types())
emit('blurb', procedure.get_blurb())
emit('help', procedure.get_help())
emit('attribution', ' | '.join([procedure.get_authors(), procedure.get_copyright(), procedure.get_date()]))
for argument in procedure.get_arguments():
    limits = []
    if hasattr(argument, 'minimum'):
        limits = [repr(argument.minimum), repr(argument.maximum), repr(argument.get_default_value())]
    emit('arg', argument.name, argument.value_type.name, *limits, '|', argument.get_blurb())
)PYTHON";
  // Exact bytes through the Python route, transparent pixels' colours too,
  // inside GIMP and on the transfer path.
  s << "for path, key in [('merge', 'python'), ('transfer', 'python@transfer')]:\n"
    << "    use_path(path)\n"
    << "    image, layer = make_layer(" << PYTHON_FIXTURE.width << ", " << PYTHON_FIXTURE.height
    << ", 4, " << python_bytes(PYTHON_FIXTURE.bytes) << ")\n"
    << "    emit(key + '-status', run_procedure('quorvant-temperature', "
       "run_mode=Gimp.RunMode.NONINTERACTIVE, image=image, drawables=[layer], "
    << python_call_args(PYTHON_SETTINGS) << "))\n"
    << "    emit(key, *read_pixels(layer, \"R'G'B'A u8\"))\n"
    << "    emit(key + '-dirty', image.is_dirty())\n"
    << "    image.delete()\n"
    << "use_path('merge')\n";
  // The two finders on a grey layer cast by the model, and their refusals.
  s << R"PYTHON(def find(name, image, layer, **properties):
    procedure = Gimp.get_pdb().lookup_procedure(name)
    config = procedure.create_config()
    config.set_property('image', image)
    config.set_core_object_array('drawables', [layer])
    for key, value in properties.items():
        config.set_property(key, value)
    result = procedure.run(config)
    status = result.index(0).value_nick
    if status != 'success':
        return [status, result.index(1) if result.length() > 1 else '']
    return [status] + ['%.17g' % result.index(i) for i in range(1, result.length())]
)PYTHON";
  s << "image, layer = make_layer(12, 9, 3, " << python_bytes(cast_grey()) << ")\n"
    << "lit_image, lit_layer = make_layer(12, 9, 3, " << python_bytes(lit_grey()) << ")\n"
    << "emit('neutral', *find('quorvant-temperature-neutral', image, layer, x=5, y=4, radius=3))\n"
    << "emit('auto', *find('quorvant-temperature-auto', lit_image, lit_layer))\n"
    << "emit('neutral-outside', *find('quorvant-temperature-neutral', image, layer, x=12, y=4))\n"
    << "emit('finders-dirty', image.is_dirty(), lit_image.is_dirty())\n"
    // The finders only read: locked pixels, the layer's own or its group's,
    // are no obstacle.
    << "layer.set_lock_content(True)\n"
    << "emit('neutral-locked', *find('quorvant-temperature-neutral', image, layer, x=5, y=4, "
       "radius=3))\n"
    << "lit_layer.set_lock_content(True)\n"
    << "emit('auto-locked', *find('quorvant-temperature-auto', lit_image, lit_layer))\n"
    << "lit_image.delete()\n"
    << "layer.set_lock_content(False)\n"
    << "group = Gimp.GroupLayer.new(image, 'locked group')\n"
    << "image.insert_layer(group, None, 0)\n"
    << "image.reorder_item(layer, group, 0)\n"
    << "group.set_lock_content(True)\n"
    << "emit('neutral-in-locked-group', *find('quorvant-temperature-neutral', image, layer, x=5, "
       "y=4, radius=3))\n"
    << "image.delete()\n"
    // The same layer at high precisions: the finders read it as 8-bit
    // R'G'B', which GEGL converts.
    << "for nick in ['u16-linear', 'u16-perceptual', 'float-linear']:\n"
    << "    image, layer = make_layer(12, 9, 3, " << python_bytes(cast_grey()) << ")\n"
    << "    image.convert_precision([p for p in Gimp.Precision.__enum_values__.values() "
       "if p.value_nick == nick][0])\n"
    << "    emit('neutral-' + nick, *find('quorvant-temperature-neutral', image, layer, x=5, y=4, "
       "radius=3))\n"
    << "    image.delete()\n"
    << "    image, layer = make_layer(12, 9, 3, " << python_bytes(lit_grey()) << ")\n"
    << "    image.convert_precision([p for p in Gimp.Precision.__enum_values__.values() "
       "if p.value_nick == nick][0])\n"
    << "    emit('auto-' + nick, *find('quorvant-temperature-auto', image, layer))\n"
    << "    image.delete()\n"
    << "image, layer = make_layer(4, 3, 3, bytes([255] * 36))\n"
    << "emit('neutral-clipped', *find('quorvant-temperature-neutral', image, layer, x=1, y=1))\n"
    << "image.delete()\n";
  // Auto on layers no light explains: an execution error with the reason.
  for (const DeclinedCase& c : AUTO_DECLINED)
    s << "image, layer = make_layer(" << DECLINED_WIDTH << ", " << DECLINED_HEIGHT << ", 3, "
      << python_bytes(grainy(c.colour)) << ")\n"
      << "emit('auto-declined-" << c.name
      << "', *find('quorvant-temperature-auto', image, layer))\n"
      << "emit('auto-declined-dirty-" << c.name << "', image.is_dirty())\n"
      << "image.delete()\n";
  // The light procedure: its registration, charts lit by black bodies and
  // the setting it returns applied to them, its refusals.
  s << R"PYTHON(light_procedure = Gimp.get_pdb().lookup_procedure('quorvant-temperature-light')
emit('light-menu', repr(light_procedure.get_menu_label()), repr(light_procedure.get_menu_paths()))
emit('light-blurb', light_procedure.get_blurb())
for argument in light_procedure.get_arguments():
    limits = []
    if hasattr(argument, 'minimum'):
        limits = [repr(argument.minimum), repr(argument.maximum), repr(argument.get_default_value())]
    emit('light-arg', argument.name, argument.value_type.name, *limits, '|', argument.get_nick(), '|', argument.get_blurb())
emit('light-returns', *[v.name for v in light_procedure.get_return_values()])
def light_case(key, width, height, data, settings):
    image, layer = make_layer(width, height, 3, data)
    found = find('quorvant-temperature-light', image, layer, **settings)
    emit(key, *found)
    emit(key + '-dirty', image.is_dirty())
    if found[0] == 'success':
        emit(key + '-status', run_procedure('quorvant-temperature', run_mode=Gimp.RunMode.NONINTERACTIVE,
             image=image, drawables=[layer], temperature=float(found[1]), angle=int(found[2]), exposure=0))
    emit(key + '-after', *read_pixels(layer, "R'G'B' u8"))
    image.delete()
)PYTHON";
  const std::string chart_size =
      std::to_string(CHART_GREYS) + ", " + std::to_string(CHART_ROWS) + ", ";
  for (const LightCase& c : LIGHT_CASES) {
    s << "light_case('" << light_key(c) << "', " << chart_size
      << python_bytes(lit_grey_chart(black_body_white(c.kelvin))) << ", {'kelvin': " << c.kelvin;
    // Daylight as the intended temperature is the argument left out.
    if (c.intended != 0) s << ", 'intended-kelvin': " << c.intended;
    s << "})\n";
  }
  const std::string d65_chart = python_bytes(lit_grey_chart({1, 1, 1}));
  s << "light_case('light-daylight-given', " << chart_size
    << python_bytes(lit_grey_chart(black_body_white(5000)))
    << ", {'kelvin': 5000, 'intended-kelvin': 0})\n"
    << "light_case('light-daylight-light', " << chart_size << d65_chart << ", {'kelvin': 0})\n";
  for (const auto& [key, settings] :
       {std::pair{"light-refused-kelvin", "{'kelvin': 1000}"},
        std::pair{"light-refused-intended", "{'kelvin': 5000, 'intended-kelvin': 1666}"}})
    s << "light_case('" << key << "', " << chart_size << d65_chart << ", " << settings << ")\n";
  // The drawables refused as the finders refuse them.
  s << "image = Gimp.Image.new(5, 4, Gimp.ImageBaseType.GRAY)\n"
    << "layer = Gimp.Layer.new(image, 'gray', 5, 4, Gimp.ImageType.GRAY_IMAGE, 100, "
       "Gimp.LayerMode.NORMAL)\n"
    << "image.insert_layer(layer, None, 0)\n"
    << "emit('light-gray', *find('quorvant-temperature-light', image, layer, kelvin=5000))\n"
    << "emit('auto-gray', *find('quorvant-temperature-auto', image, layer))\n"
    << "image.delete()\n";

  // NaN and infinity: GLib checks them against the argument's range when
  // the config is set, so they never reach a run.
  s << R"PYTHON(for name, value in [('nan', float('nan')), ('inf', float('inf'))]:
    config = procedure.create_config()
    config.set_property('temperature', 0.25)
    config.set_property('temperature', value)
    emit('config-' + name, repr(config.get_property('temperature')))
)PYTHON";
  // 16-bit perceptual: values v * 257, a selection inside.
  s << "eight = " << python_bytes(DEEP_FIXTURE.bytes) << "\n"
    << "image, layer = make_layer(" << DEEP_FIXTURE.width << ", " << DEEP_FIXTURE.height
    << ", 3, struct.pack('=%dH' % len(eight), *[v * 257 for v in eight]), "
       "Gimp.Precision.U16_NON_LINEAR, \"R'G'B' u16\")\n"
    << "emit('deep-precision', image.get_precision().value_nick)\n"
    << "image.select_rectangle(Gimp.ChannelOps.REPLACE, 4, 3, 11, 8)\n"
    << "emit('deep-status', run_procedure('quorvant-temperature', "
       "run_mode=Gimp.RunMode.NONINTERACTIVE, image=image, drawables=[layer], "
    << python_call_args(DEEP_SETTINGS) << "))\n"
    << "deep = read_pixels(layer, \"R'G'B' u16\")\n"
    << "emit('deep', *struct.unpack('=%dH' % (len(deep) // 2), deep))\n"
    << "image.delete()\n";
  // A feathered selection at high precisions, on both paths, read in the
  // image's own encoding.
  s << "for nick in [";
  for (const char* nick : FEATHERED_PRECISIONS) s << "'" << nick << "', ";
  s << "]:\n"
    << "    precision = [p for p in Gimp.Precision.__enum_values__.values() if p.value_nick == "
       "nick][0]\n"
    << "    own = \"RGB double\" if nick.endswith('-linear') and 'non' not in nick else "
       "\"R~G~B~ double\"\n"
    << "    for path in ['merge', 'transfer']:\n"
    << "        use_path(path)\n"
    << "        image, layer = make_layer(" << FEATHER_RGB.width << ", " << FEATHER_RGB.height
    << ", 3, " << python_bytes(FEATHER_RGB.bytes) << ")\n"
    << "        image.convert_precision(precision)\n"
    << "        Gimp.context_set_feather(True)\n"
    << "        Gimp.context_set_feather_radius(6, 6)\n"
    << "        image.select_ellipse(Gimp.ChannelOps.REPLACE, 4, 3, 40, 30)\n"
    << "        Gimp.context_set_feather(False)\n"
    << "        emit('feathered-status-' + nick + '-' + path, "
       "run_procedure('quorvant-temperature', "
       "run_mode=Gimp.RunMode.NONINTERACTIVE, image=image, drawables=[layer], "
    << python_call_args(RGB_SETTINGS) << "))\n"
    << "        data = read_pixels(layer, own)\n"
    << "        emit('feathered-' + nick + '-' + path, *struct.unpack('=%dd' % (len(data) // 8), "
       "data))\n"
    << "        image.delete()\n"
    << "use_path('merge')\n";
  // Every precision, inside GIMP and on the transfer path.
  s << PRECISION_TABLE_PYTHON
    << "def qt_plugin_way(path):\n"
       "    def run(image, layer, t, a, e):\n"
       "        use_path(path)\n"
       "        return run_procedure('quorvant-temperature', run_mode=Gimp.RunMode.NONINTERACTIVE, "
       "image=image, drawables=[layer], temperature=t, angle=a, exposure=e)\n"
       "    return run\n"
    << precision_table_call(precision_dir(profile),
                            "[('merge', qt_plugin_way('merge')), "
                            "('transfer', qt_plugin_way('transfer'))]",
                            PRECISION_PHOTO, PRECISION_SETTINGS)
    << "use_path('merge')\n";
  return s.str();
}

// How many of the plug-in's debug lines say `what`.
size_t said(const std::string& errors, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = errors.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// The plug-in's debug lines, one a render (GLib puts a time before each).
const char MERGED[] = ": merged inside GIMP";
const char FORCED[] = "transferred: QUORVANT_TEMPERATURE_TRANSFER is set";

class Gimp3ScriptedRuns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const Gimp3Setup with_operation{QUORVANT_OPERATION_MODULE};
    script_fu_profile = make_gimp3_profile(with_operation);
    python_profile = make_gimp3_profile(with_operation);
    other_release_profile = make_gimp3_profile({QUORVANT_OTHER_RELEASE_MODULE});
    no_operation_profile = make_gimp3_profile();
    const std::string script = build_script_fu(script_fu_profile);
    auto python = std::async(std::launch::async, [] {
      return run_gimp3_python(build_python(python_profile), python_profile);
    });
    auto other = std::async(std::launch::async, [] {
      return run_gimp3_script_fu(build_unmergeable(), other_release_profile);
    });
    auto none = std::async(std::launch::async, [] {
      return run_gimp3_script_fu(build_unmergeable(), no_operation_profile);
    });
    script_fu = new Gimp3Result(run_gimp3_script_fu(script, script_fu_profile));
    py = new Gimp3Result(python.get());
    other_release = new Gimp3Result(other.get());
    no_operation = new Gimp3Result(none.get());
  }
  static void TearDownTestSuite() {
    // QUORVANT_KEEP_PROFILES keeps them, with the scripts and GIMP's output.
    if (!std::getenv("QUORVANT_KEEP_PROFILES")) {
      for (const std::string* profile :
           {&script_fu_profile, &python_profile, &other_release_profile, &no_operation_profile})
        std::filesystem::remove_all(*profile);
    }
    for (Gimp3Result* session : {script_fu, py, other_release, no_operation}) delete session;
  }

  void SetUp() override {
    for (const Gimp3Result* session : {script_fu, py, other_release, no_operation}) {
      ASSERT_TRUE(session->finished) << "GIMP exit " << session->exit_status << "\n"
                                     << one(*session, "script-error") << "\n"
                                     << session->errors;
      EXPECT_EQ(session->emitted.count("case-error"), 0u)
          << "cases that failed in Script-Fu: " << one(*session, "case-error") << "\n"
          << session->errors;
      EXPECT_EQ(session->errors.find("Plug-in crashed"), std::string::npos) << session->errors;
    }
  }

  static std::string one(const Gimp3Result& session, const std::string& key) {
    return first_emitted(session.emitted, key);
  }
  static std::string sf(const std::string& key) { return one(*script_fu, key); }
  static const std::string& sf_errors() { return script_fu->errors; }
  static std::vector<unsigned char> pixels(const std::string& key) { return parse_bytes(sf(key)); }

  static Gimp3Result* script_fu;
  static Gimp3Result* py;
  static Gimp3Result* other_release;
  static Gimp3Result* no_operation;
  static std::string script_fu_profile;
  static std::string python_profile;
  static std::string other_release_profile;
  static std::string no_operation_profile;
};

Gimp3Result* Gimp3ScriptedRuns::script_fu = nullptr;
Gimp3Result* Gimp3ScriptedRuns::py = nullptr;
Gimp3Result* Gimp3ScriptedRuns::other_release = nullptr;
Gimp3Result* Gimp3ScriptedRuns::no_operation = nullptr;
std::string Gimp3ScriptedRuns::script_fu_profile;
std::string Gimp3ScriptedRuns::python_profile;
std::string Gimp3ScriptedRuns::other_release_profile;
std::string Gimp3ScriptedRuns::no_operation_profile;

// Byte-for-byte equality that says where it breaks instead of dumping both.
template <typename T>
::testing::AssertionResult same_bytes(const std::vector<T>& got, const std::vector<T>& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  if (got.size() != expected.size())
    return ::testing::AssertionFailure()
           << got.size() << " values where " << expected.size() << " were expected";
  size_t first = 0, differing = 0;
  for (size_t i = got.size(); i-- > 0;)
    if (got[i] != expected[i]) {
      first = i;
      ++differing;
    }
  return ::testing::AssertionFailure()
         << differing << " of " << got.size() << " values differ; the first, value " << first
         << " (pixel " << first / 3 << " if RGB, " << first / 4 << " if RGBA), is " << +got[first]
         << " instead of " << +expected[first];
}

TEST_F(Gimp3ScriptedRuns, RegistersTheProcedureAsDocumented) {
  EXPECT_EQ(one(*py, "menu-label"), "_Color temperature...");
  EXPECT_EQ(one(*py, "menu-paths"), "['<Image>/Colors']");
  EXPECT_EQ(one(*py, "image-types"), "RGB*");
  // The PDB's view of a plug-in procedure has no sensitivity mask (it says
  // "everything"); GIMP's record of the registration in pluginrc has it,
  // after the image types.
  const std::string rc = read_file(script_fu_profile + "/pluginrc");
  const size_t def = rc.find("(proc-def \"quorvant-temperature\"");
  ASSERT_NE(def, std::string::npos) << rc;
  const std::string block = rc.substr(def, rc.find("(plug-in-def", def) - def);
  std::smatch mask;
  ASSERT_TRUE(std::regex_search(block, mask, std::regex("\"RGB\\*\"\\s+(\\d+)\\s"))) << block;
  EXPECT_EQ(mask[1], "1")
      << "sensitive to exactly one drawable (GIMP_PROCEDURE_SENSITIVE_DRAWABLE)";
  EXPECT_NE(block.find("(help-def \"org.quorvant.temperature\" \"file://" + script_fu_profile +
                       "/plug-ins/quorvant-temperature/help\")"),
            std::string::npos)
      << block;
  // GIMP 3 shows the blurb as the menu entry's tooltip: one short phrase,
  // as GIMP's own, that says what sets the entry apart.
  EXPECT_EQ(one(*py, "blurb"),
            "Warm or cool the image and correct its exposure, in a dialog with a live preview");
  EXPECT_EQ(one(*py, "help"), GIMP3_PROCEDURE_HELP);
  EXPECT_EQ(one(*py, "attribution"),
            "Quorvant Temperature developers (contact: the project's issue tracker) | "
            "Quorvant Temperature developers | 2011");
  const auto found = py->emitted.find("arg");
  ASSERT_NE(found, py->emitted.end());
  std::vector<std::string> args = found->second;
  ASSERT_EQ(args.size(), 6u);
  // Their blurbs belong to GIMP; the first three are checked by name and type.
  const std::vector<std::string> first = {"run-mode GimpRunMode", "image GimpImage",
                                          "drawables GimpCoreObjectArray"};
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(args[i].substr(0, first[i].size()), first[i]) << args[i];
  EXPECT_EQ(args[3], "temperature gdouble -1.0 1.0 0.0 | Color temperature [-1 ..1]");
  EXPECT_EQ(args[4], "angle gint 1 89 30 | YUV angle [1 .. 89]");
  EXPECT_EQ(args[5], "exposure gint -50 50 0 | Exposure compensation [-50 .. 50]");
}

TEST_F(Gimp3ScriptedRuns, NonInteractiveRunAdjustsEveryPixel) {
  EXPECT_TRUE(same_bytes(pixels("rgb"), expected_bytes(RGB_FIXTURE, RGB_SETTINGS)));
  // The flag the refusals are checked with does see a render's undo step.
  EXPECT_EQ(sf("dirty-rgb"), "#t");
  // RGBA: alpha untouched, transparent pixels' colours adjusted like the rest.
  EXPECT_TRUE(same_bytes(pixels("rgba"), expected_bytes(RGBA_FIXTURE, RGBA_SETTINGS)));
  // An alpha lock is no obstacle: the adjustment keeps alpha.
  EXPECT_TRUE(same_bytes(pixels("alpha-locked"), expected_bytes(RGBA_FIXTURE, RGBA_SETTINGS)));
  EXPECT_TRUE(same_bytes(pixels("upper-bound"), expected_bytes(SMALL_RGB, {1.0, 30, 0})));
  EXPECT_TRUE(same_bytes(pixels("lower-bound"), expected_bytes(SMALL_RGB, {-1.0, 30, 0})));
}

TEST_F(Gimp3ScriptedRuns, PythonRunAdjustsEveryPixel) {
  EXPECT_EQ(one(*py, "python-status"), "success");
  EXPECT_TRUE(
      same_bytes(parse_bytes(one(*py, "python")), expected_bytes(PYTHON_FIXTURE, PYTHON_SETTINGS)));
  EXPECT_EQ(one(*py, "python-dirty"), "True");
  EXPECT_NE(py->output.find(trace_block(4, 0, 0, 16, 11)), std::string::npos) << py->output;
}

TEST_F(Gimp3ScriptedRuns, PixelCasesGiveTheSameBytesAndImageStateOnBothPaths) {
  for (const PixelCase& c : pixel_cases()) {
    SCOPED_TRACE(c.name);
    const std::string transferred = c.name + TRANSFER_SUFFIX;
    EXPECT_NE(sf(c.name), "<missing>");
    EXPECT_TRUE(same_bytes(pixels(c.name), pixels(transferred)));
    for (const char* what : {"dirty-", "parasites-", "state-", "selection-"})
      EXPECT_EQ(sf(what + c.name), sf(what + transferred)) << what;
    // No filter left on the layer, no channel, guide or parasite added.
    EXPECT_NE(sf("state-" + c.name).find(" #() #() 0 () ("), std::string::npos)
        << sf("state-" + c.name);
  }
  EXPECT_TRUE(
      same_bytes(parse_bytes(one(*py, "python")), parse_bytes(one(*py, "python@transfer"))));
}

TEST_F(Gimp3ScriptedRuns, RendersMergeInsideGimpWhereTheyCanAndTransferOtherwise) {
  // Merged: the twelve runs before the pixel cases and the pixel cases'
  // first pass, but for the case that renders nothing and the temperature
  // the operation would round.
  const size_t before_pixel_cases =
      4 + unusable_stored_texts().size() + readable_stored_texts().size() + 1 + 2;
  EXPECT_EQ(said(sf_errors(), MERGED),
            before_pixel_cases + PIXEL_CASE_RENDERS - PIXEL_CASES_NOT_MERGED)
      << sf_errors();
  EXPECT_EQ(said(sf_errors(), "transferred: the operation would round this temperature"), 1u);
  EXPECT_EQ(said(sf_errors(), FORCED), PIXEL_CASE_RENDERS);
  // Every precision merges inside GIMP: the Python run, the 16-bit one, a
  // feathered run a precision and three runs a precision in the table; as
  // many feathered and table runs are forced onto the transfer path. The
  // light charts' renders merge too.
  const size_t runs =
      std::size(FEATHERED_PRECISIONS) + 3 * table_precisions(precision_dir(python_profile)).size();
  EXPECT_EQ(said(py->errors, MERGED), 2 + runs + LIGHT_RENDERS) << py->errors;
  EXPECT_EQ(said(py->errors, FORCED), 1 + runs) << py->errors;
}

TEST_F(Gimp3ScriptedRuns, AnotherReleaseOrNoOperationInGimpTakesTheTransferPath) {
  const std::vector<std::pair<const Gimp3Result*, std::string>> sessions = {
      {other_release, "transferred: GIMP's quorvant:temperature is not release " QUORVANT_VERSION},
      {no_operation, "transferred: GIMP has no quorvant:temperature operation"}};
  for (const auto& [session, why] : sessions) {
    SCOPED_TRACE(why);
    EXPECT_TRUE(
        same_bytes(parse_bytes(one(*session, "rgb")), expected_bytes(RGB_FIXTURE, RGB_SETTINGS)));
    EXPECT_EQ(said(session->errors, why), 1u) << session->errors;
    EXPECT_EQ(said(session->errors, MERGED), 0u) << session->errors;
    // The failed look-up is the plug-in's to handle: GIMP shows no error.
    EXPECT_EQ(session->errors.find("Calling error"), std::string::npos) << session->errors;
    EXPECT_EQ(session->errors.find("is not installed"), std::string::npos) << session->errors;
    EXPECT_NE(one(*session, "state-rgb").find(" #() #() 0 () ("), std::string::npos)
        << one(*session, "state-rgb");
    EXPECT_EQ(one(*session, "dirty-rgb"), "#t");
  }
}

TEST_F(Gimp3ScriptedRuns, FeatheredAndUnusualSelectionsAdjustWhatTheyCover) {
  // Feathered ellipses: adjusted at the centre, untouched in the corners of
  // their bounds; what lies between is GIMP's blend, the same on both paths.
  for (const auto& [name, fixture, settings, cx, cy] :
       {std::tuple{"feathered", &FEATHER_RGB, RGB_SETTINGS, 24, 18},
        std::tuple{"feathered-rgba", &FEATHER_RGBA, RGBA_SETTINGS, 20, 15}}) {
    SCOPED_TRACE(name);
    const std::vector<unsigned char> got = pixels(name);
    const std::vector<unsigned char> adjusted = expected_bytes(*fixture, settings);
    ASSERT_EQ(got.size(), fixture->bytes.size());
    const int bpp = fixture->bpp;
    for (const auto& [x, y, want] :
         {std::tuple{cx, cy, &adjusted}, std::tuple{0, 0, &fixture->bytes},
          std::tuple{fixture->width - 1, fixture->height - 1, &fixture->bytes}})
      for (int k = 0; k < bpp; ++k) {
        const size_t at = (size_t(y) * fixture->width + x) * bpp + k;
        EXPECT_EQ(+got[at], +(*want)[at]) << "pixel " << x << "," << y;
      }
  }
  // Two rectangles: each adjusted, nothing else.
  std::vector<unsigned char> two = expected_bytes(RGB_FIXTURE, SELECTION_SETTINGS, 2, 2, 8, 5);
  const std::vector<unsigned char> second =
      expected_bytes(RGB_FIXTURE, SELECTION_SETTINGS, 13, 9, 7, 6);
  for (size_t i = 0; i < two.size(); ++i)
    if (second[i] != RGB_FIXTURE.bytes[i]) two[i] = second[i];
  EXPECT_TRUE(same_bytes(pixels("two-rectangles"), two));
  EXPECT_NE(script_fu->output.find(trace_block(3, 2, 2, 18, 13)), std::string::npos);
  // A layer partly off the canvas: the selection's part of it, in the
  // layer's own coordinates.
  EXPECT_TRUE(same_bytes(pixels("partly-outside"),
                         expected_bytes(OFFSET_FIXTURE, SELECTION_SETTINGS, 0, 0, 10, 6)));
  EXPECT_NE(script_fu->output.find(trace_block(3, 0, 0, 10, 6)), std::string::npos);
  // A selection that misses the layer changes nothing and adds no undo step.
  EXPECT_TRUE(same_bytes(pixels("missing-the-layer"), OFFSET_FIXTURE.bytes));
  EXPECT_EQ(sf("dirty-missing-the-layer"), "#f");
  EXPECT_TRUE(same_bytes(pixels("last-values-seeded"), expected_bytes(RGB_FIXTURE, SEEDED)));
  // The script's temperature exactly, not the operation's six decimals.
  EXPECT_TRUE(
      same_bytes(pixels("inexact-temperature"), expected_bytes(RGB_FIXTURE, INEXACT_SETTINGS)));
}

// A finder's answer: its status, then the setting and what it leaves.
struct Found {
  std::string status;
  double temperature = 0;
  int angle = 0;
  double u = 0, v = 0;
};
::testing::AssertionResult parse_found(const std::string& line, Found* found) {
  std::istringstream in(line);
  if (in >> found->status >> found->temperature >> found->angle >> found->u >> found->v)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not a found setting: \"" << line << "\"";
}

TEST_F(Gimp3ScriptedRuns, FindersReturnTheSettingThatRemovesACast) {
  {
    SCOPED_TRACE("neutral");
    Found found;
    ASSERT_TRUE(parse_found(one(*py, "neutral"), &found));
    EXPECT_EQ(found.status, "success");
    EXPECT_NEAR(found.temperature, -CAST_T, 0.0100001);
    EXPECT_NEAR(found.angle, CAST_A, 1);
    EXPECT_LT(std::hypot(found.u, found.v), 0.5);
  }
  {
    // A grey under a black body: the estimate of a layer of one colour is
    // that colour's cast, and the setting the nearest of every setting.
    SCOPED_TRACE("auto");
    Found found;
    ASSERT_TRUE(parse_found(one(*py, "auto"), &found));
    EXPECT_EQ(found.status, "success");
    const std::vector<unsigned char> grey = lit_grey();
    const ref::Cast cast = ref::cast_of_rgb(grey[0], grey[1], grey[2]);
    const ExpectedSetting expected = brute_force_setting(cast.u, cast.v, ANGLE_DEFAULT);
    EXPECT_EQ(std::lround(found.temperature * 100), expected.hundredths);
    EXPECT_EQ(found.angle, expected.angle);
    EXPECT_NEAR(found.u, expected.remaining_u, 1e-6);
    EXPECT_NEAR(found.v, expected.remaining_v, 1e-6);
  }
  EXPECT_EQ(one(*py, "finders-dirty"), "False False") << "a finder changed the image";
  for (const auto& [locked, unlocked] :
       {std::pair{"neutral-locked", "neutral"}, std::pair{"auto-locked", "auto"},
        std::pair{"neutral-in-locked-group", "neutral"}})
    EXPECT_EQ(one(*py, locked), one(*py, unlocked)) << locked;
  // At high precision they find what they find on the 8-bit layer.
  for (const char* nick : {"u16-linear", "u16-perceptual", "float-linear"})
    for (const std::string key : {"neutral", "auto"})
      EXPECT_EQ(one(*py, key + "-" + nick), one(*py, key)) << key << " at " << nick;
  EXPECT_EQ(one(*py, "neutral-outside").rfind("calling-error The neutral point lies outside", 0),
            0u)
      << one(*py, "neutral-outside");
  EXPECT_EQ(one(*py, "neutral-clipped").rfind("execution-error Every pixel around", 0), 0u)
      << one(*py, "neutral-clipped");
}

TEST_F(Gimp3ScriptedRuns, AutoLeavesALayerOfMostlyOneColourAndSaysWhy) {
  for (const DeclinedCase& c : AUTO_DECLINED) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(one(*py, std::string("auto-declined-") + c.name),
              std::string("execution-error ") + c.reason);
    EXPECT_EQ(one(*py, std::string("auto-declined-dirty-") + c.name), "False");
  }
}

TEST_F(Gimp3ScriptedRuns, LightProcedureIsRegisteredBesideTheFinders) {
  EXPECT_EQ(one(*py, "light-menu"), "None []") << "no menu entry";
  EXPECT_EQ(one(*py, "light-blurb"),
            "The temperature and angle that undo the color of a light, given in kelvin");
  std::vector<std::string> arguments;
  const auto found = py->emitted.find("light-arg");
  ASSERT_NE(found, py->emitted.end());
  for (const std::string& line : found->second)
    if (line.rfind("kelvin ", 0) == 0 || line.rfind("intended-kelvin ", 0) == 0)
      arguments.push_back(line);
  EXPECT_EQ(arguments,
            (std::vector<std::string>{
                "kelvin gdouble 0.0 25000.0 0.0 | Original temperature | The color temperature "
                "of the light the photo was taken under, in kelvin; 0 is daylight",
                "intended-kelvin gdouble 0.0 25000.0 0.0 | Intended temperature | The color "
                "temperature the photo should look taken under, in kelvin; 0 is daylight"}));
  EXPECT_EQ(one(*py, "light-returns"), "temperature angle remaining-u remaining-v");
}

// The mean cast (B - Y, R - Y) on the chart's greys, each against the one
// of `reference` at the same place.
double mean_cast_from(const std::vector<unsigned char>& chart,
                      const std::vector<unsigned char>& reference) {
  double total = 0;
  for (size_t p = 0; p + 2 < chart.size(); p += 3) {
    const ref::Cast got = ref::cast_of_rgb(chart[p], chart[p + 1], chart[p + 2]);
    const ref::Cast want = ref::cast_of_rgb(reference[p], reference[p + 1], reference[p + 2]);
    total += std::hypot(got.u - want.u, got.v - want.v);
  }
  return total / static_cast<double>(chart.size() / 3);
}

TEST_F(Gimp3ScriptedRuns, LightsSettingLeavesAtMostAQuarterOfItsCastOnAGreyChart) {
  const std::vector<unsigned char> d65 = lit_grey_chart({1, 1, 1});
  for (const LightCase& c : LIGHT_CASES) {
    const std::string key = light_key(c);
    SCOPED_TRACE(key);
    Found found;
    ASSERT_TRUE(parse_found(one(*py, key), &found));
    ASSERT_EQ(found.status, "success");
    EXPECT_EQ(one(*py, key + "-dirty"), "False") << "the light procedure changed the image";
    EXPECT_EQ(one(*py, key + "-status"), "success");
    // The tests' own black bodies and sRGB: the cast to remove, and the
    // nearest setting by trying every one. The two fits of the black-body
    // locus differ by a fraction of a level, a hundredth or a degree apart.
    const ref::Cast first = ref::grey_cast(ref::black_body(c.kelvin));
    const ref::Cast second = c.intended == 0 ? ref::grey_cast({0.3127, 0.3290})
                                             : ref::grey_cast(ref::black_body(c.intended));
    const ExpectedSetting nearest =
        brute_force_setting(first.u - second.u, first.v - second.v, ANGLE_DEFAULT);
    EXPECT_NEAR(found.temperature, nearest.temperature(), 0.0100001);
    EXPECT_NEAR(found.angle, nearest.angle, 1);
    // What the returned setting leaves of that cast is what it says it leaves.
    const double radians = found.angle * 3.14159265358979323846 / 180,
                 shift = 50 * found.temperature;
    EXPECT_NEAR(found.u, first.u - second.u - shift * std::cos(radians), 0.25);
    EXPECT_NEAR(found.v, first.v - second.v + shift * std::sin(radians), 0.25);
    // And what the adjusted grey 128 shows, up to the bytes' rounding.
    const std::vector<unsigned char> after = parse_bytes(one(*py, key + "-after"));
    ASSERT_EQ(after.size(), size_t(CHART_GREYS) * CHART_ROWS * 3);
    const unsigned char* grey = &after[size_t(128 - CHART_FIRST_GREY) * 3];
    const ref::Cast left = ref::cast_of_rgb(grey[0], grey[1], grey[2]);
    EXPECT_NEAR(left.u, found.u + second.u, 1.0);
    EXPECT_NEAR(left.v, found.v + second.v, 1.0);
    // On every grey of the chart, lit at `kelvin`, at most a quarter of the
    // difference from the chart lit by the intended light is left.
    const std::vector<unsigned char> before = lit_grey_chart(black_body_white(c.kelvin));
    const std::vector<unsigned char> intended =
        c.intended == 0 ? d65 : lit_grey_chart(black_body_white(c.intended));
    const double share = mean_cast_from(after, intended) / mean_cast_from(before, intended);
    std::printf("%5.0f K to %s: temperature %.2f, angle %d, %.3f of the cast left on the greys\n",
                c.kelvin, c.intended == 0 ? "daylight" : std::to_string(int(c.intended)).c_str(),
                found.temperature, found.angle, share);
    EXPECT_LE(share, 0.25);
  }
}

TEST_F(Gimp3ScriptedRuns, LightsIntendedTemperatureIsDaylightWhenLeftOut) {
  EXPECT_EQ(one(*py, "light-5000-0"), one(*py, "light-daylight-given"));
  Found daylight;
  ASSERT_TRUE(parse_found(one(*py, "light-daylight-light"), &daylight));
  EXPECT_EQ(daylight.status, "success");
  EXPECT_EQ(daylight.temperature, 0);
  EXPECT_EQ(daylight.angle, ANGLE_DEFAULT);
  EXPECT_EQ(std::hypot(daylight.u, daylight.v), 0);
}

TEST_F(Gimp3ScriptedRuns, LightProcedureRefusesATemperatureNoLightHasAndWhatTheFindersRefuse) {
  for (const char* key : {"light-refused-kelvin", "light-refused-intended"})
    EXPECT_EQ(one(*py, key),
              "calling-error A light's temperature is 0 for daylight, or from 1667 to 25000 "
              "kelvin.")
        << key;
  EXPECT_EQ(one(*py, "light-gray"), one(*py, "auto-gray"));
  EXPECT_EQ(
      one(*py, "light-gray").rfind("execution-error Color temperature works on RGB layers", 0), 0u)
      << one(*py, "light-gray");
}

TEST_F(Gimp3ScriptedRuns, SelectionBoundsAloneAreProcessed) {
  EXPECT_TRUE(same_bytes(pixels("selection"),
                         expected_bytes(RGB_FIXTURE, SELECTION_SETTINGS, 5, 7, 10, 10)));
  EXPECT_NE(script_fu->output.find(trace_block(3, 5, 7, 10, 10)), std::string::npos)
      << script_fu->output;
}

TEST_F(Gimp3ScriptedRuns, TallSelectionIsProcessedInBandsWithOneTrace) {
  EXPECT_TRUE(
      same_bytes(pixels("tall"), expected_bytes(TALL_FIXTURE, TALL_SETTINGS, 3, 50, 30, 90)));
  EXPECT_NE(script_fu->output.find(trace_block(3, 3, 50, 30, 90)), std::string::npos)
      << script_fu->output;
}

TEST_F(Gimp3ScriptedRuns, WithoutSelectionTheWholeDrawableIsTraced) {
  EXPECT_NE(script_fu->output.find(trace_block(4, 0, 0, 19, 13)), std::string::npos);
  EXPECT_NE(script_fu->output.find(trace_block(3, 0, 0, 23, 17)), std::string::npos);
}

TEST_F(Gimp3ScriptedRuns, EveryRenderTracesOneBlockAndRefusalsNone) {
  // Script-Fu: the runs before the pixel cases (four last-values runs, one
  // more on each stored text, unusable or readable, and one under an empty
  // parasite, two non-interactive ones), then each pixel case twice, the
  // one whose selection misses the layer included; none for the refusals
  // or the interactive call.
  EXPECT_EQ(trace_blocks(script_fu->output).size(), 4u + unusable_stored_texts().size() +
                                                        readable_stored_texts().size() + 1u + 2u +
                                                        2 * pixel_cases().size())
      << script_fu->output;
  // Python: the RGBA run on both paths, the 16-bit one, the light charts',
  // the feathered runs and the precision table's three runs a precision, on
  // each path.
  EXPECT_EQ(trace_blocks(py->output).size(),
            3u + LIGHT_RENDERS + 2 * std::size(FEATHERED_PRECISIONS) +
                6 * table_precisions(precision_dir(python_profile)).size())
      << py->output;
}

// GIMP's sentence `format` ("... '%s' (%d) ...") about the item the script
// emitted as "ID NAME".
std::string about_item(std::string format, const std::string& item) {
  const size_t space = item.find(' ');
  const std::string id = item.substr(0, space);
  const std::string name = space == std::string::npos ? "" : item.substr(space + 1);
  format.replace(format.find("%s"), 2, name);
  format.replace(format.find("%d"), 2, id);
  return format;
}

TEST_F(Gimp3ScriptedRuns, RefusalsLeaveTheImageUntouched) {
  std::vector<std::pair<Refusal, std::string>> cases;
  for (const Refusal& r : refusals()) cases.emplace_back(r, "");
  // The locked ones on both render paths.
  for (const char* suffix : {"", TRANSFER_SUFFIX})
    for (const Refusal& r : locked_refusals()) cases.emplace_back(r, suffix);
  for (const auto& [refusal, suffix] : cases) {
    Refusal r = refusal;
    r.name += suffix;
    SCOPED_TRACE(r.name);
    EXPECT_EQ(sf("status-" + r.name), "error");
    const std::string message = sf("message-" + r.name);
    if (r.by == RefusedBy::Interpreter) {
      // Script-Fu checks the value against the argument's range before the call.
      const std::string range = r.name.rfind("temperature", 0) == 0 ? "-1.000000 to 1.000000"
                                : r.name.rfind("angle", 0) == 0     ? "1 to 89"
                                                                    : "-50 to 50";
      EXPECT_NE(message.find(" in call to quorvant-temperature has value "), std::string::npos)
          << message;
      EXPECT_NE(message.find(" out of range: " + range + " "), std::string::npos) << message;
    } else {
      // Script-Fu writes the plug-in's own message after its prefix (a
      // calling error's prefix ends "failed on invalid input arguments:"),
      // then where in the script the call was. A plug-in that died would
      // have returned no values at all.
      std::smatch own;
      const bool own_words = std::regex_match(
          message, own,
          std::regex("\"Procedure execution of quorvant-temperature failed"
                     "(?: on invalid input arguments)?: (.*) \\(.*script\\.scm : [0-9]+\\) \""));
      EXPECT_TRUE(own_words) << message;
      if (own_words) {
        EXPECT_GE(own[1].length(), 10) << message;
        if (r.about_target) {
          // An execution error, in GIMP's words.
          EXPECT_EQ(message.find("failed on invalid input arguments"), std::string::npos)
              << message;
          EXPECT_EQ(own[1], about_item(r.about_target, sf("item-" + r.name)));
        }
      }
      EXPECT_EQ(message.find("returned no return values"), std::string::npos) << message;
    }
    EXPECT_NE(sf("before-" + r.name), "<missing>");
    EXPECT_EQ(sf("after-" + r.name), sf("before-" + r.name));
    if (r.layer_stays_rgb) {
      EXPECT_TRUE(same_bytes(pixels("layer-" + r.name), SMALL_RGB.bytes));
    }
    EXPECT_EQ(sf("dirty-" + r.name), "#f #f") << "an undo step was added";
  }
}

TEST_F(Gimp3ScriptedRuns, NanAndInfinityNeverReachARun) {
  // GLib refuses them against the argument's range: the config keeps what it had.
  EXPECT_EQ(one(*py, "config-nan"), "0.25");
  EXPECT_EQ(one(*py, "config-inf"), "0.25");
  for (const char* value : {"nan", "inf"}) {
    EXPECT_NE(py->errors.find(std::string("value \"") + value +
                              "\" of type 'gdouble' is invalid or out of range for property "
                              "'temperature'"),
              std::string::npos)
        << py->errors;
  }
}

TEST_F(Gimp3ScriptedRuns, InteractiveCallWithoutDisplayFailsCleanly) {
  EXPECT_EQ(sf("status-interactive"), "error");
  const std::string message = sf("message-interactive");
  // An execution error (a calling error reads "failed on invalid input
  // arguments:"), with the plug-in's own message after the colon.
  const std::string prefix = "Procedure execution of quorvant-temperature failed: ";
  EXPECT_EQ(message.find("\"" + prefix), 0u) << message;
  EXPECT_GT(message.size(), prefix.size() + 10) << message;
  EXPECT_TRUE(same_bytes(pixels("interactive"), SMALL_RGB.bytes));
  EXPECT_EQ(sf("dirty-interactive"), "#f");
}

// Inside the selection the 16-bit values are adjusted at 16 bits, within a
// step of the model's result; outside they stay as they were.
TEST_F(Gimp3ScriptedRuns, SixteenBitImageIsAdjustedAtItsPrecisionInsideTheSelection) {
  EXPECT_EQ(one(*py, "deep-precision"), "u16-non-linear");
  EXPECT_EQ(one(*py, "deep-status"), "success");
  std::istringstream in(one(*py, "deep"));
  std::vector<unsigned> got;
  for (unsigned v; in >> v;) got.push_back(v);
  const Fixture& f = DEEP_FIXTURE;
  ASSERT_EQ(got.size(), f.bytes.size());
  long wrong = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const size_t i = (size_t(y) * f.width + x) * 3;
      const bool inside = x >= 4 && x < 15 && y >= 3 && y < 11;
      double unit[3];
      for (int c = 0; c < 3; ++c) unit[c] = f.bytes[i + c] * 257 / 65535.0;
      long double adjusted[3] = {unit[0], unit[1], unit[2]};
      if (inside) model_on_unit_scale(unit, adjusted, DEEP_SETTINGS, true);
      for (int c = 0; c < 3; ++c)
        wrong += std::fabs(got[i + c] - adjusted[c] * 65535) > (inside ? 1.0 : 1e-6);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_NE(py->output.find(trace_block(3, 4, 3, 11, 8)), std::string::npos) << py->output;
}

// GIMP blends a feathered edge at high precision alike on both paths: the
// same values, or within a step of the precision.
TEST_F(Gimp3ScriptedRuns, FeatheredSelectionsAtHighPrecisionGiveTheSameOnBothPaths) {
  for (const std::string nick : FEATHERED_PRECISIONS) {
    SCOPED_TRACE(nick);
    const double step = nick[0] == 'u' ? 1.0 / 65535 : 1e-5;
    std::vector<double> got[2];
    const char* paths[2] = {"merge", "transfer"};
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(one(*py, "feathered-status-" + nick + "-" + paths[k]), "success");
      std::istringstream in(one(*py, "feathered-" + nick + "-" + paths[k]));
      for (double v; in >> v;) got[k].push_back(v);
    }
    ASSERT_EQ(got[0].size(), FEATHER_RGB.bytes.size());
    ASSERT_EQ(got[1].size(), got[0].size());
    // In whole steps at 16 bits: babl reads them through float.
    double farthest = 0;
    for (size_t i = 0; i < got[0].size(); ++i) {
      const double apart =
          std::fabs(got[0][i] - got[1][i]) / std::max(1.0, std::fabs(got[1][i])) / step;
      farthest = std::max(farthest, nick[0] == 'u' ? std::round(apart) : apart);
    }
    EXPECT_LE(farthest, 1.0) << "steps apart";
    std::printf("feathered %s: %.3g steps apart at most\n", nick.c_str(), farthest);
  }
}

// At every precision GIMP 3 offers, on both paths, the levels, the values
// above 1, the identity and the 8-bit photo (tests/support/precision_table.h);
// and the two paths within a step of each other.
TEST_F(Gimp3ScriptedRuns, EveryPrecisionIsAdjustedAtItsOwnOnBothPaths) {
  const std::string dir = precision_dir(python_profile);
  check_precision_table(dir, "merge", PRECISION_PHOTO, PRECISION_SETTINGS);
  check_precision_table(dir, "transfer", PRECISION_PHOTO, PRECISION_SETTINGS);
  check_ways_agree(dir, "merge", "transfer");
}

TEST_F(Gimp3ScriptedRuns, LastValuesAreTheDefaultsUntilSomethingIsStored) {
  const std::vector<unsigned char> got = pixels("last-values-without-stored");
  EXPECT_TRUE(same_bytes(got, expected_bytes(RGB_FIXTURE, DEFAULT_VALS)))
      << (got == expected_bytes(RGB_FIXTURE, {0.9, 80, 40})
              ? "the call's own arguments were used (what GIMP's config hands over when "
                "nothing is stored)"
              : "");
  EXPECT_EQ(sf("stored-after-noninteractive"), "#f") << "a non-interactive run stored settings";
}

TEST_F(Gimp3ScriptedRuns, LastValuesUseTheStoredSettings) {
  EXPECT_TRUE(same_bytes(pixels("last-values-stored"), expected_bytes(RGB_FIXTURE, SEEDED)));
  // Non-interactive runs leave them alone, in the profile and on the image.
  EXPECT_TRUE(
      same_bytes(pixels("noninteractive-after-stored"), expected_bytes(SMALL_RGB, RGB_SETTINGS)));
  EXPECT_TRUE(
      same_bytes(pixels("last-values-after-noninteractive"), expected_bytes(RGB_FIXTURE, SEEDED)));
  const Fixture once{RGB_FIXTURE.width, RGB_FIXTURE.height, 3,
                     expected_bytes(RGB_FIXTURE, RGB_SETTINGS)};
  EXPECT_TRUE(same_bytes(pixels("same-image"), expected_bytes(once, SEEDED)));
  EXPECT_EQ(sf("parasites-same-image"), "()") << "settings were attached to the image";
  EXPECT_EQ(sf("stored-at-end"), scheme_string(stored_text(SEEDED)));
}

// GIMP would load what it can of such values and take the call's own for
// the rest; the run starts from the defaults instead, and says so.
TEST_F(Gimp3ScriptedRuns, StoredValuesThatCannotBeReadWholeGiveTheDefaults) {
  std::vector<std::string> cases;
  for (const auto& named : unusable_stored_texts())
    cases.push_back("last-values-stored-" + named.first);
  for (const std::string& name : cases)
    EXPECT_TRUE(same_bytes(pixels(name), expected_bytes(RGB_FIXTURE, DEFAULT_VALS))) << name;
  size_t said = 0;
  for (size_t at = 0; (at = sf_errors().find("the stored last values could not be read whole",
                                             at)) != std::string::npos;
       ++at)
    ++said;
  EXPECT_EQ(said, cases.size()) << sf_errors();
}

// A value left out is at its default, of two the last counts: in the
// profile's file and on the image, where an empty parasite (all values at
// their defaults) comes before the file.
TEST_F(Gimp3ScriptedRuns, StoredValuesAreReadAsGimpReadsThem) {
  for (const ReadableStored& stored : readable_stored_texts())
    EXPECT_TRUE(same_bytes(pixels("last-values-stored-" + stored.name),
                           expected_bytes(RGB_FIXTURE, stored.settings)))
        << stored.name;
  EXPECT_TRUE(
      same_bytes(pixels("last-values-empty-parasite"), expected_bytes(RGB_FIXTURE, DEFAULT_VALS)));
}

// The plug-in in a German GIMP 3, with the catalogue beside it: GIMP 3
// shows what the plug-in registered, which the plug-in translates itself
// (menu entry, blurb), and its refusals. One more GIMP for every German check.
const char GERMAN_PYTHON[] =
    R"PYTHON(procedure = Gimp.get_pdb().lookup_procedure('quorvant-temperature')
emit('menu-label', procedure.get_menu_label())
emit('blurb', procedure.get_blurb())
image = Gimp.Image.new(5, 4, Gimp.ImageBaseType.GRAY)
layer = Gimp.Layer.new(image, 'gray', 5, 4, Gimp.ImageType.GRAY_IMAGE, 100, Gimp.LayerMode.NORMAL)
image.insert_layer(layer, None, 0)
emit('gray-status', run_procedure('quorvant-temperature', run_mode=Gimp.RunMode.NONINTERACTIVE,
                                  image=image, drawables=[layer], temperature=0.5, angle=30,
                                  exposure=0))
image.delete()
image = Gimp.Image.new(5, 4, Gimp.ImageBaseType.RGB)
layer = Gimp.Layer.new(image, 'Foto', 5, 4, Gimp.ImageType.RGB_IMAGE, 100, Gimp.LayerMode.NORMAL)
image.insert_layer(layer, None, 0)
layer.set_lock_content(True)
emit('locked-id', layer.get_id())
emit('locked-status', run_procedure('quorvant-temperature', run_mode=Gimp.RunMode.NONINTERACTIVE,
                                    image=image, drawables=[layer], temperature=0.5, angle=30,
                                    exposure=0))
image.delete()
)PYTHON";

TEST(Gimp3German, MenuEntryBlurbAndRefusalsInGerman) {
  ASSERT_TRUE(scratch_locales().made) << scratch_locales().why;
  const Gimp3Result german =
      run_gimp3_python(GERMAN_PYTHON, "", language_environment("de_DE.UTF-8"));
  ASSERT_TRUE(german.finished) << german.errors;
  const auto one = [&german](const std::string& key) { return first_emitted(german.emitted, key); };
  // The letter is none of GIMP's German Colors entries', the ellipsis as
  // GIMP's German writes it.
  EXPECT_EQ(one("menu-label"), "Farbtemperat_ur anpassen …");
  EXPECT_EQ(one("blurb"),
            "Das Bild wärmer oder kühler machen und seine Belichtung korrigieren, "
            "in einem Dialog mit Live-Vorschau");
  EXPECT_EQ(one("gray-status"),
            "execution-error: Farbtemperatur anpassen arbeitet auf RGB-Ebenen; die gewählte Ebene "
            "ist in Graustufen. Wandeln Sie das Bild zuerst in RGB um (Bild > Modus > RGB).");
  // GIMP's own words for locked pixels, from its German catalogue gimp30.
  EXPECT_EQ(one("locked-status"), "execution-error: Objekt »Foto« (" + one("locked-id") +
                                      ") kann nicht bearbeitet werden, weil der Inhalt gesperrt "
                                      "ist");
}

}  // namespace
