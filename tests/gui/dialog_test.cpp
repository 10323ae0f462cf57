// SPDX-License-Identifier: GPL-3.0-or-later
// The interactive run in a real GIMP window under Xvfb: the dialog's initial
// values, typed values rendered and remembered, Cancel and Escape changing
// nothing, out-of-range typing held to the slider ranges, the preview's trace
// and scrolling, one undo step restoring the image, the Help button
// opening our own page, and the gray picker and Auto setting the sliders;
// the Light rows setting them for a photo lit by a black body, and Auto
// leaving them on a layer of one colour no light gives; on an image above
// 8 bits, the preview showing the adjusted picture, Auto and one undo
// step; the picker reading one pixel or the square its sample size asks
// for. One GIMP session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "color/transform.h"
#include "fixtures.h"
#include "gimp_session.h"
#include "help_browser.h"
#include "lit_greys.h"
#include "locales.h"
#include "neutral_search.h"
#include "pointer_cursor.h"
#include "shell/sample_size.h"
#include "trace_blocks.h"
#include "x_session.h"

namespace {

const char PHOTO[] = QUORVANT_GIMP2_PHOTO;  // GIMP's splash, from its data folder
constexpr int PHOTO_WIDTH = 480;
constexpr int PHOTO_HEIGHT = 270;
constexpr int PHOTO_BPP = 4;  // the splash image has an alpha channel
const TemperatureVals TYPED = {0.35, 60, -10};
const TemperatureVals CLAMPED = {1.0, 89, -50};
const TemperatureVals UNDO_RUN = {0.6, 30, 0};

// The picker's chart: patches of distinct colours, one a grey cast by the
// model (the target), others the same grey at other casts, one green-cast
// (off every direction the angles offer) and one white (nothing to sample).
// RGBA and no larger than the photo, like every other layer the preview
// trace test sees. Wider than the preview: the target is reached by
// scrolling, and clicking it where the unscrolled preview would show it
// would hit another patch. The picks start from remembered settings whose
// exposure they must keep.
constexpr int PATCH_WIDTH = 40, PATCH_HEIGHT = 30, CHART_COLUMNS = 12, CHART_ROWS = 5;
constexpr int CHART_WIDTH = PATCH_WIDTH * CHART_COLUMNS, CHART_HEIGHT = PATCH_HEIGHT * CHART_ROWS;
const TemperatureVals BEFORE_PICKS = {0.0, 30, 7};
struct Patch {
  int column, row;
};
constexpr Patch TARGET = {9, 3}, GREEN = {7, 1}, WHITE = {11, 4};
using Rgb = std::array<unsigned char, 3>;

Rgb cast_grey(double temperature, int angle) {
  const unsigned char grey[3] = {128, 128, 128};
  Rgb cast;
  transform_pixel(grey, cast.data(), make_chroma_shift(angle), temperature, 0);
  return cast;
}

std::vector<Rgb> chart_colours() {
  std::vector<Rgb> colours;
  std::mt19937 generator(11);
  const auto far_from_all = [&colours](const Rgb& c) {
    for (const Rgb& other : colours) {
      int largest = 0;
      for (int k = 0; k < 3; ++k) largest = std::max(largest, std::abs(c[k] - other[k]));
      if (largest < 24) return false;
    }
    return true;
  };
  while (colours.size() < size_t(CHART_COLUMNS * CHART_ROWS)) {
    Rgb c;
    for (auto& k : c) k = static_cast<unsigned char>(30 + generator() % 196);
    // Coloured enough to be told from the dialog's greys on a screenshot.
    if (*std::max_element(c.begin(), c.end()) - *std::min_element(c.begin(), c.end()) >= 30 &&
        far_from_all(c))
      colours.push_back(c);
  }
  const auto at = [&colours](const Patch& p) -> Rgb& {
    return colours[size_t(p.row * CHART_COLUMNS + p.column)];
  };
  at(TARGET) = cast_grey(0.55, 50);
  at({2, 3}) = cast_grey(-0.4, 25);
  at({4, 0}) = cast_grey(0.3, 80);
  at(GREEN) = {100, 130, 100};
  at(WHITE) = {255, 255, 255};
  return colours;
}
const std::vector<Rgb> CHART_COLOURS = chart_colours();

Fixture chart_fixture() {
  Fixture f{CHART_WIDTH, CHART_HEIGHT, 4, {}};
  for (int y = 0; y < CHART_HEIGHT; ++y)
    for (int x = 0; x < CHART_WIDTH; ++x) {
      const Rgb& c = CHART_COLOURS[size_t(y / PATCH_HEIGHT * CHART_COLUMNS + x / PATCH_WIDTH)];
      f.bytes.insert(f.bytes.end(), {c[0], c[1], c[2], 255});
    }
  return f;
}

std::string chart_fills() {
  std::string fills;
  for (int row = 0; row < CHART_ROWS; ++row)
    for (int column = 0; column < CHART_COLUMNS; ++column) {
      const Rgb& c = CHART_COLOURS[size_t(row * CHART_COLUMNS + column)];
      fills += "  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE " +
               std::to_string(column * PATCH_WIDTH) + " " + std::to_string(row * PATCH_HEIGHT) +
               " " + std::to_string(PATCH_WIDTH) + " " + std::to_string(PATCH_HEIGHT) +
               ")\n  (gimp-context-set-foreground '(" + std::to_string(c[0]) + " " +
               std::to_string(c[1]) + " " + std::to_string(c[2]) +
               "))\n  (gimp-edit-fill layer FILL-FOREGROUND)\n";
    }
  return fills;
}

// Auto on 24 MP of one grey lit by a cool light, as a camera balanced for
// daylight records it: the estimate is that grey's cast.
constexpr int LARGE_WIDTH = 6000, LARGE_HEIGHT = 4000;
const Rgb LARGE_COLOUR = lit_greys::lit_grey(128, 9000);

// A 16-bit layer of one grey lit by a warm light, RGBA and smaller than the
// photo like every layer the preview trace test sees. The dialog opens with
// remembered settings far from none, which its preview must show; Auto then
// removes the cast, OK renders, and one Ctrl+Z in the image's window undoes
// it.
constexpr int HIGH_WIDTH = 240, HIGH_HEIGHT = 160;
const Rgb HIGH_COLOUR = lit_greys::lit_grey(128, 4500);
const TemperatureVals HIGH_BEFORE = {-0.8, 60, -15};

// The Light rows, on GIMP's splash as a camera balanced for daylight
// records it under cool white fluorescent lamps (a black body of 4230 K
// here), with a grey card in it; small enough for the preview to show it
// whole, RGBA like every layer the preview trace test sees. The dialog
// opens on remembered settings whose exposure the rows must keep; the
// light is chosen with the keys a person would press, the intended
// temperature typed. Cancelled once, confirmed once; then Auto on a layer
// of one colour no light gives.
constexpr int LIT_WIDTH = 200, LIT_HEIGHT = 113;
constexpr double LIT_KELVIN = 4230;
// From the first entry of the Light choice, the sixth: "Cool white
// fluorescent lamps".
const char CHOOSE_LIT[] = "alt+i Home Down Down Down Down Down";
// The third entry, which the keys pass: further than the temperature goes.
constexpr double TUNGSTEN_KELVIN = 2856;
constexpr double INTENDED_TYPED = 5000;
constexpr int CARD_X = 150, CARD_Y = 63, CARD_SIDE = 40;
const Rgb CARD = lit_greys::lit_grey(128, LIT_KELVIN);
const TemperatureVals LIT_BEFORE = {0.2, 45, 6};
const Rgb ONE_COLOUR = {90, 140, 60};
const char DAYLIGHT_FIELD[] = "6504";  // daylight, D65, as the kelvin fields show it

// The picker's sample size: a layer whose left half is one colour (found on
// a screenshot) and whose right half has stripes one pixel high of two
// other greys cast apart, where one pixel and the square around it call
// for different settings. Each run opens on the settings below (the
// preview shows the layer as it is) and a stored sample size; the test
// picks in the stripes and confirms.
constexpr int STRIPES_WIDTH = 120, STRIPES_HEIGHT = 90;
const Rgb STRIPES_SOLID = cast_grey(0.2, 40);
const Rgb STRIPES_EVEN = cast_grey(0.5, 30), STRIPES_ODD = cast_grey(-0.5, 70);
const TemperatureVals SAMPLE_BEFORE = {0.0, 30, 0};
struct SampleCase {
  const char* name;
  SampleSize stored;  // what the script stores before the run
  SampleSize used;    // what the dialog takes from it, and OK stores
};
const SampleCase SAMPLE_CASES[] = {
    {"one-pixel", {0, 2}, {0, 2}},
    {"averaged", {1, 2}, {1, 2}},
    // Out of range: the dialog opens at 7 x 7, and OK stores that.
    {"refused", {7, 99}, DEFAULT_SAMPLE_SIZE},
};

// The splash at LIT_WIDTH x LIT_HEIGHT (ImageMagick reads it), lit, with the
// card, as a PPM file GIMP loads.
std::string write_lit_picture(const std::string& folder) {
  const std::string rgb = folder + "/splash.rgb", ppm = folder + "/lit.ppm";
  const std::string command = "convert '" + std::string(PHOTO) + "' -resize " +
                              std::to_string(LIT_WIDTH) + "x" + std::to_string(LIT_HEIGHT) +
                              "! -alpha off -depth 8 'rgb:" + rgb + "'";
  if (std::system(command.c_str()) != 0) return "";
  std::string bytes = read_file(rgb);
  if (bytes.size() != size_t(LIT_WIDTH) * LIT_HEIGHT * 3) return "";
  const light_reference::Rgb white = lit_greys::white_of_light(LIT_KELVIN);
  const double factors[3] = {white.r, white.g, white.b};
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(
        lit_greys::lit_byte(static_cast<unsigned char>(bytes[i]), factors[i % 3]));
  for (int y = CARD_Y; y < CARD_Y + CARD_SIDE; ++y)
    for (int x = CARD_X; x < CARD_X + CARD_SIDE; ++x)
      for (int k = 0; k < 3; ++k)
        bytes[(size_t(y) * LIT_WIDTH + x) * 3 + k] = static_cast<char>(CARD[size_t(k)]);
  std::ofstream(ppm, std::ios::binary) << "P6\n"
                                       << LIT_WIDTH << " " << LIT_HEIGHT << "\n255\n"
                                       << bytes;
  return ppm;
}

const char SCRIPT[] = R"SCHEME(
(define (photo)
  (let* ((image (car (file-png-load RUN-NONINTERACTIVE PHOTO PHOTO)))
         (layer (car (gimp-image-get-active-layer image))))
    (gimp-image-undo-disable image)
    (gimp-image-scale image PHOTO_WIDTH PHOTO_HEIGHT)
    (gimp-image-undo-enable image)
    (gimp-image-clean-all image)
    (list image layer)))
(define (save-raw image layer name)
  (let ((path (string-append qt-dir "/" name ".raw")))
    (file-raw-save RUN-NONINTERACTIVE image layer path path)))
(define (signal name) (close-output-port (open-output-file (string-append qt-dir "/" name))))
(define (stored) (cadr (gimp-procedural-db-get-data "quorvant-temperature")))
(define (interactive-case name)
  (let* ((made (photo)) (image (car made)) (layer (cadr made)))
    (if (string=? name "confirmed") (save-raw image layer "before"))
    (quorvant-temperature RUN-INTERACTIVE image layer 0 30 0)
    (save-raw image layer name)
    (emit (string-append "dirty-" name) (car (gimp-image-is-dirty image)))
    (emit (string-append "stored-" name) (stored))
    (gimp-image-delete image)))

(interactive-case "confirmed")
(interactive-case "cancelled")
(interactive-case "clamped")
(interactive-case "help")
(let* ((made (photo)) (image (car made)) (layer (cadr made)))
  (quorvant-temperature RUN-WITH-LAST-VALS image layer 0 30 0)
  (save-raw image layer "last-values")
  (gimp-image-delete image))

; Undo: the image is shown in a window, rendered once, and the test presses
; Ctrl+Z there; undoing back to the clean state makes the image clean again.
(let* ((made (photo)) (image (car made)) (layer (cadr made)) (display (car (gimp-display-new image))))
  (quorvant-temperature RUN-NONINTERACTIVE image layer UNDO_RUN)
  (save-raw image layer "rendered")
  (signal "undo-ready")
  (let wait ((start (realtime)))
    (if (and (= 1 (car (gimp-image-is-dirty image))) (< (- (realtime) start) 60)) (wait start)))
  (save-raw image layer "undone")
  (gimp-display-delete display))

; The picker: picks, then OK. Auto on a large layer, then Escape.
(gimp-procedural-db-set-data "quorvant-temperature" 16 BEFORE_PICKS)
(let* ((image (car (gimp-image-new CHART_WIDTH CHART_HEIGHT RGB)))
       (layer (car (gimp-layer-new image CHART_WIDTH CHART_HEIGHT RGBA-IMAGE "chart" 100
                                   LAYER-MODE-NORMAL))))
  (gimp-image-insert-layer image layer 0 0)
CHART_FILLS
  (gimp-selection-none image)
  (gimp-image-clean-all image)
  (save-raw image layer "chart")
  (quorvant-temperature RUN-INTERACTIVE image layer 0 30 0)
  (save-raw image layer "picked")
  (emit "stored-picked" (stored))
  (gimp-image-delete image))
(let* ((image (car (gimp-image-new LARGE_WIDTH LARGE_HEIGHT RGB)))
       (layer (car (gimp-layer-new image LARGE_WIDTH LARGE_HEIGHT RGBA-IMAGE "large" 100
                                   LAYER-MODE-NORMAL))))
  (gimp-image-insert-layer image layer 0 0)
  (gimp-context-set-foreground '(LARGE_COLOUR))
  (gimp-drawable-fill layer FILL-FOREGROUND)
  (gimp-image-clean-all image)
  (quorvant-temperature RUN-INTERACTIVE image layer 0 30 0)
  (emit "dirty-auto" (car (gimp-image-is-dirty image)))
  (emit "stored-auto" (stored))
  (gimp-image-delete image))
(gimp-procedural-db-set-data "quorvant-temperature" 16 LIT_BEFORE)
(define (light-case name)
  (let* ((image (car (file-pnm-load RUN-NONINTERACTIVE LIT_PICTURE LIT_PICTURE)))
         (layer (car (gimp-image-get-active-layer image))))
    (gimp-layer-add-alpha layer)
    (gimp-image-clean-all image)
    (save-raw image layer (string-append name "-before"))
    (quorvant-temperature RUN-INTERACTIVE image layer 0 30 0)
    (save-raw image layer name)
    (emit (string-append "dirty-" name) (car (gimp-image-is-dirty image)))
    (emit (string-append "stored-" name) (stored))
    (gimp-image-delete image)))
(light-case "light-cancelled")
(light-case "light-confirmed")
(let* ((image (car (gimp-image-new LIT_WIDTH LIT_HEIGHT RGB)))
       (layer (car (gimp-layer-new image LIT_WIDTH LIT_HEIGHT RGBA-IMAGE "one colour" 100
                                   LAYER-MODE-NORMAL))))
  (gimp-image-insert-layer image layer 0 0)
  (gimp-context-set-foreground '(ONE_COLOUR))
  (gimp-drawable-fill layer FILL-FOREGROUND)
  (gimp-image-clean-all image)
  (quorvant-temperature RUN-INTERACTIVE image layer 0 30 0)
  (emit "dirty-one-colour" (car (gimp-image-is-dirty image)))
  (emit "stored-one-colour" (stored))
  (gimp-image-delete image))
(define (save-u16 layer name)
  (quorvant-test-pixels-get RUN-NONINTERACTIVE layer "R'G'B'A u16"
                            (string-append qt-dir "/" name ".raw")))
(gimp-procedural-db-set-data "quorvant-temperature" 16 HIGH_BEFORE)
(let* ((image (car (gimp-image-new HIGH_WIDTH HIGH_HEIGHT RGB)))
       (layer (car (gimp-layer-new image HIGH_WIDTH HIGH_HEIGHT RGBA-IMAGE "high" 100
                                   LAYER-MODE-NORMAL))))
  (gimp-image-insert-layer image layer 0 0)
  (gimp-context-set-foreground '(HIGH_COLOUR))
  (gimp-drawable-fill layer FILL-FOREGROUND)
  (gimp-image-convert-precision image PRECISION-U16-GAMMA)
  (gimp-image-clean-all image)
  (save-u16 layer "high-before")
  (let ((display (car (gimp-display-new image))))
    (quorvant-temperature RUN-INTERACTIVE image layer 0 30 0)
    (save-u16 layer "high-rendered")
    (emit "stored-high" (stored))
    (signal "high-undo-ready")
    (let wait ((start (realtime)))
      (if (and (= 1 (car (gimp-image-is-dirty image))) (< (- (realtime) start) 60)) (wait start)))
    (save-u16 layer "high-undone")
    (emit "dirty-high-undone" (car (gimp-image-is-dirty image)))
    (gimp-display-delete display)))
(define (stored-sample) (cadr (gimp-procedural-db-get-data "quorvant-temperature-sample")))
(define (sample-case name sample-size)
  (gimp-procedural-db-set-data "quorvant-temperature" 16 SAMPLE_BEFORE)
  (gimp-procedural-db-set-data "quorvant-temperature-sample" 8 sample-size)
  (let* ((image (car (gimp-image-new STRIPES_WIDTH STRIPES_HEIGHT RGB)))
         (layer (car (gimp-layer-new image STRIPES_WIDTH STRIPES_HEIGHT RGBA-IMAGE "stripes" 100
                                     LAYER-MODE-NORMAL))))
    (gimp-image-insert-layer image layer 0 0)
STRIPES_FILLS
    (gimp-selection-none image)
    (gimp-image-clean-all image)
    (save-raw image layer "stripes")
    (quorvant-temperature RUN-INTERACTIVE image layer 0 30 0)
    (emit (string-append "stored-" name) (stored))
    (emit (string-append "sample-" name) (stored-sample))
    (gimp-image-delete image)))
SAMPLE_CASES
)SCHEME";

std::string colour_list(const Rgb& c) {
  return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
}

std::vector<unsigned char> sample_block(const SampleSize& size) {
  std::vector<unsigned char> bytes(sizeof size);
  std::memcpy(bytes.data(), &size, sizeof size);
  return bytes;
}

std::string fill_selection(const Rgb& c) {
  return "    (gimp-context-set-foreground '(" + colour_list(c) +
         "))\n    (gimp-edit-fill layer FILL-FOREGROUND)\n";
}

// The solid left half, the even rows of the right half, then its odd rows.
std::string stripes_fills() {
  const int half = STRIPES_WIDTH / 2;
  const auto rectangle = [](const char* op, int x, int y, int w, int h) {
    return std::string("    (gimp-image-select-rectangle image ") + op + " " + std::to_string(x) +
           " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) + ")\n";
  };
  std::string fills =
      rectangle("CHANNEL-OP-REPLACE", 0, 0, half, STRIPES_HEIGHT) + fill_selection(STRIPES_SOLID) +
      rectangle("CHANNEL-OP-REPLACE", half, 0, half, STRIPES_HEIGHT) + fill_selection(STRIPES_EVEN);
  for (int y = 1; y < STRIPES_HEIGHT; y += 2)
    fills += rectangle(y == 1 ? "CHANNEL-OP-REPLACE" : "CHANNEL-OP-ADD", half, y, half, 1);
  return fills + fill_selection(STRIPES_ODD);
}

std::string script_body(const std::string& lit_picture) {
  std::string body = SCRIPT;
  const auto replace = [&body](const std::string& from, const std::string& to) {
    body = std::regex_replace(body, std::regex(from), to);
  };
  replace("PHOTO_WIDTH", std::to_string(PHOTO_WIDTH));
  replace("PHOTO_HEIGHT", std::to_string(PHOTO_HEIGHT));
  replace("PHOTO", std::string("\"") + PHOTO + "\"");
  replace("UNDO_RUN", "0.6 30 0");
  replace("CHART_FILLS", chart_fills());
  replace("CHART_WIDTH", std::to_string(CHART_WIDTH));
  replace("CHART_HEIGHT", std::to_string(CHART_HEIGHT));
  replace("LARGE_WIDTH", std::to_string(LARGE_WIDTH));
  replace("LARGE_HEIGHT", std::to_string(LARGE_HEIGHT));
  replace("LARGE_COLOUR", std::to_string(LARGE_COLOUR[0]) + " " + std::to_string(LARGE_COLOUR[1]) +
                              " " + std::to_string(LARGE_COLOUR[2]));
  const std::vector<unsigned char> block = stored_block(BEFORE_PICKS);
  replace("BEFORE_PICKS", scheme_bytes(block));
  replace("HIGH_WIDTH", std::to_string(HIGH_WIDTH));
  replace("HIGH_HEIGHT", std::to_string(HIGH_HEIGHT));
  replace("HIGH_COLOUR", std::to_string(HIGH_COLOUR[0]) + " " + std::to_string(HIGH_COLOUR[1]) +
                             " " + std::to_string(HIGH_COLOUR[2]));
  replace("HIGH_BEFORE", scheme_bytes(stored_block(HIGH_BEFORE)));
  replace("LIT_PICTURE", "\"" + lit_picture + "\"");
  replace("LIT_WIDTH", std::to_string(LIT_WIDTH));
  replace("LIT_HEIGHT", std::to_string(LIT_HEIGHT));
  replace("LIT_BEFORE", scheme_bytes(stored_block(LIT_BEFORE)));
  replace("ONE_COLOUR", colour_list(ONE_COLOUR));
  replace("STRIPES_FILLS", stripes_fills());
  replace("STRIPES_WIDTH", std::to_string(STRIPES_WIDTH));
  replace("STRIPES_HEIGHT", std::to_string(STRIPES_HEIGHT));
  replace("SAMPLE_BEFORE", scheme_bytes(stored_block(SAMPLE_BEFORE)));
  std::string cases;
  for (const SampleCase& c : SAMPLE_CASES)
    cases += std::string("(sample-case \"") + c.name + "\" " +
             scheme_bytes(sample_block(c.stored)) + ")\n";
  replace("SAMPLE_CASES", cases);
  return body;
}

// A window's screenshot as packed RGB rows.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

struct Dialog {
  bool appeared = false;
  std::string temperature, angle, exposure;  // as the spin buttons show them on opening
};

struct Observations {
  Dialog confirmed, cancelled, clamped;
  std::string clamped_shown[3];  // after typing out-of-range values
  std::string screenshot;
  Dialog help;
  std::string help_opened;  // what the Help button had the web browser open
  bool undo_pressed = false;
  // The picker: the sliders after each pick, and where the patches were found.
  struct Shown {
    std::string temperature, angle, exposure;
  };
  bool chart_appeared = false;
  bool patches_found = false;
  int scroll_clicks = 0;
  Shown after_green, after_white, after_target, after_outside;
  Shown after_auto;
  // The cursor over the preview: before the picker, while it is on (and
  // still after the picks), and once it is off again.
  std::string cursor_before, cursor_on, cursor_after_picks, cursor_off;
  bool auto_appeared = false;
  // The image above 8 bits: whether its preview showed the adjusted colour
  // (and never the layer's own), the sliders after Auto, and the Ctrl+Z.
  bool high_appeared = false, high_preview_shown = false, high_original_shown = false;
  Shown high_after_auto;
  bool high_undo_pressed = false;
  // The Light rows: the kelvin fields and sliders on opening, after the
  // light is chosen and after the intended temperature is typed; the
  // debug lines that say so; whether the preview showed the card as each
  // setting makes it.
  struct LightRun {
    bool appeared = false;
    std::string light_field, intended_field;
    Shown opened, after_choice, after_intended;
    std::string choice_line, intended_line;
    // The keys pass tungsten on their way: its line says what remains.
    std::string tungsten_line;
    bool choice_previewed = false, intended_previewed = false;
  };
  std::string lit_picture;
  LightRun light_cancelled, light_confirmed;
  std::string light_screenshot;
  // Auto on one colour: the rows on opening, the sliders before and after,
  // Auto's debug line.
  LightRun one_colour;
  Shown one_colour_after_auto;
  std::string declined_line;
  // The dialog before a line appears under the sliders (or goes) and once
  // the debug line says it was set: its geometry and picture.
  struct Steady {
    std::string geometry_before, geometry_after;
    Screenshot before, after;
  };
  Steady steady_green, steady_refusal, steady_light, steady_declined;
  // The picker's button off and on, in pictures of the dialog.
  Screenshot picker_off, picker_on;
  // The sample size runs, in SAMPLE_CASES' order: whether the solid half
  // was found and a pick made in the stripes, and the pick's debug line.
  struct SampleRun {
    bool appeared = false, solid_found = false;
    std::string picked_line;
  };
  SampleRun sample_runs[std::size(SAMPLE_CASES)];
  GimpBatchResult gimp;
};

Dialog open_dialog(const XServer& x, std::string* window) {
  Dialog d;
  *window = wait_for_window(x, "^Temperature$", 120);
  d.appeared = !window->empty();
  if (!d.appeared) return d;
  d.temperature = read_field(x, 't');
  d.angle = read_field(x, 'a');
  d.exposure = read_field(x, 'e');
  return d;
}

void close_dialog(const XServer& x, const std::string& keys) {
  press_keys(x, keys);
  wait_for_window_gone(x, "^Temperature$", 30);
}

Screenshot screenshot(const XServer& x, const std::string& window, const std::string& png) {
  run_on_display(x, "import -window " + window + " '" + png + "'");
  Screenshot shot;
  const std::string size = run_on_display(x, "identify -format '%w %h' '" + png + "'");
  if (std::sscanf(size.c_str(), "%d %d", &shot.width, &shot.height) != 2) return shot;
  run_on_display(x, "convert '" + png + "' -depth 8 'rgb:" + png + ".rgb'");
  const std::string bytes = read_file(png + ".rgb");
  shot.rgb.assign(bytes.begin(), bytes.end());
  if (shot.rgb.size() != size_t(shot.width) * shot.height * 3) shot.width = shot.height = 0;
  return shot;
}

// The window's size and place as the X server has them: "WxH at X,Y".
std::string window_geometry(const XServer& x, const std::string& window) {
  const std::string text = run_on_display(x, "xdotool getwindowgeometry " + window);
  int left = 0, top = 0, width = 0, height = 0;
  const size_t position = text.find("Position: "), geometry = text.find("Geometry: ");
  if (position == std::string::npos || geometry == std::string::npos ||
      std::sscanf(text.c_str() + position + 10, "%d,%d", &left, &top) != 2 ||
      std::sscanf(text.c_str() + geometry + 10, "%dx%d", &width, &height) != 2)
    return "";
  return std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(left) +
         "," + std::to_string(top);
}

// Pixels of two pictures of one size that differ clearly (by a quarter of
// the range in a channel): -1 when the sizes differ.
long clearly_differing(const Screenshot& a, const Screenshot& b, int first_row = 0) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return -1;
  long n = 0;
  for (size_t i = size_t(first_row) * a.width * 3; i < a.rgb.size(); i += 3)
    for (int k = 0; k < 3; ++k)
      if (std::abs(a.rgb[i + k] - b.rgb[i + k]) >= 64) {
        ++n;
        break;
      }
  return n;
}

// The dialog's picture once it differs from `before`: the redraw after a
// change comes when GTK gets to it.
Screenshot redrawn(const XServer& x, const std::string& window, const std::string& png,
                   const Screenshot& before) {
  Screenshot shot;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do shot = screenshot(x, window, png);
  while (clearly_differing(shot, before) == 0 && std::chrono::steady_clock::now() < deadline);
  return shot;
}

// The centre of the block of pixels showing `colour` (within a few levels,
// for the display's own rounding): of the pixels whose whole 15 x 15
// neighbourhood shows it, so that stray pixels of the dialog's own (the
// white of a check box) do not count. {-1, -1} when there is no one such
// block.
std::pair<int, int> find_colour(const Screenshot& shot, const Rgb& colour) {
  const auto shows = [&](int x, int y) {
    const unsigned char* p = &shot.rgb[(size_t(y) * shot.width + x) * 3];
    for (int k = 0; k < 3; ++k)
      if (std::abs(p[k] - colour[k]) > 3) return false;
    return true;
  };
  constexpr int HALF = 7;
  int left = shot.width, top = shot.height, right = -1, bottom = -1;
  long count = 0;
  for (int y = HALF; y < shot.height - HALF; ++y)
    for (int x = HALF; x < shot.width - HALF; ++x) {
      bool all = true;
      for (int dy = -HALF; dy <= HALF && all; ++dy)
        for (int dx = -HALF; dx <= HALF && all; ++dx) all = shows(x + dx, y + dy);
      if (!all) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
      ++count;
    }
  if (right < 0 || count < long(right - left + 1) * (bottom - top + 1) * 9 / 10) return {-1, -1};
  return {(left + right) / 2, (top + bottom) / 2};
}

// As the preview shows a patch before any pick.
Rgb shown_before_picks(const Rgb& colour) {
  Rgb shown;
  transform_pixel(colour.data(), shown.data(), make_chroma_shift(BEFORE_PICKS.angle),
                  BEFORE_PICKS.temperature, BEFORE_PICKS.exposure);
  return shown;
}

Observations::Shown read_sliders(const XServer& x) {
  return {read_field(x, 't'), read_field(x, 'a'), read_field(x, 'e')};
}

void click(const XServer& x, const std::string& window, std::pair<int, int> at) {
  run_on_display(x, "xdotool mousemove --window " + window + " " + std::to_string(at.first) + " " +
                        std::to_string(at.second) + " click 1 sleep 1");
}

void pick_patches(const XServer& x, Observations* seen, const std::string& window,
                  const std::string& profile, std::pair<int, int> target_at,
                  std::pair<int, int> green_at, std::pair<int, int> white_at);
std::string wait_for_output(const std::string& profile, const std::string& marker, int nth,
                            int seconds);

void drive_picker(const XServer& x, Observations* seen, const std::string& profile) {
  const std::string window = wait_for_window(x, "^Temperature$", 120);
  seen->chart_appeared = !window.empty();
  if (!seen->chart_appeared) return;
  // Taller than the chart: the preview draws it centred, with a margin above
  // and below.
  const std::string geometry = run_on_display(x, "xdotool getwindowgeometry " + window);
  int width = 0, height = 0;
  std::sscanf(geometry.substr(geometry.find("Geometry: ") + 10).c_str(), "%dx%d", &width, &height);
  run_on_display(x, "xdotool windowsize --sync " + window + " " + std::to_string(width) + " " +
                        std::to_string(height + 160) + " sleep 1");
  // Scrolled to the right with the wheel, until the target shows whole.
  const Rgb target =
      shown_before_picks(CHART_COLOURS[size_t(TARGET.row * CHART_COLUMNS + TARGET.column)]);
  Screenshot shot;
  std::pair<int, int> at{-1, -1};
  for (; seen->scroll_clicks < 12 && at.first < 0; ++seen->scroll_clicks) {
    run_on_display(x, "xdotool mousemove --window " + window + " 100 100 click 7 sleep 0.5");
    shot = screenshot(x, window, profile + "/scrolled.png");
    at = find_colour(shot, target);
  }
  // Two more: the target well inside the view.
  run_on_display(x, "xdotool click 7 sleep 0.3 click 7 sleep 1");
  shot = screenshot(x, window, profile + "/scrolled.png");
  const auto patch_at = [&shot](const Patch& p) {
    return find_colour(shot,
                       shown_before_picks(CHART_COLOURS[size_t(p.row * CHART_COLUMNS + p.column)]));
  };
  const std::pair<int, int> target_at = patch_at(TARGET), green_at = patch_at(GREEN),
                            white_at = patch_at(WHITE);
  seen->patches_found = target_at.first >= 0 && green_at.first >= 0 && white_at.first >= 0;
  if (seen->patches_found) pick_patches(x, seen, window, profile, target_at, green_at, white_at);
  close_dialog(x, "alt+o");

  const std::string large = wait_for_window(x, "^Temperature$", 120);
  seen->auto_appeared = !large.empty();
  if (!seen->auto_appeared) return;
  press_keys(x, "alt+u");
  wait_for_output(profile, "auto over " + std::to_string(LARGE_WIDTH) + "x", 1, 60);
  seen->after_auto = read_sliders(x);
  close_dialog(x, "Escape");
}

void pick_patches(const XServer& x, Observations* seen, const std::string& window,
                  const std::string& profile, std::pair<int, int> target_at,
                  std::pair<int, int> green_at, std::pair<int, int> white_at) {
  const auto cursor_at = [&](std::pair<int, int> at) {
    run_on_display(x, "xdotool mousemove --window " + window + " " + std::to_string(at.first) +
                          " " + std::to_string(at.second) + " sleep 0.5");
    return pointer_cursor(x.display);
  };
  seen->cursor_before = cursor_at(target_at);
  const char toggle_picker[] = "alt+g";
  seen->picker_off = screenshot(x, window, profile + "/picker-off.png");
  press_keys(x, toggle_picker);
  wait_for_output(profile, "picker on", 1, 30);
  seen->picker_on = redrawn(x, window, profile + "/picker-on.png", seen->picker_off);
  seen->cursor_on = cursor_at({target_at.first + 1, target_at.second});
  // Each pick's line, the green cast's and the clipped square's, in a
  // dialog made taller than it opened.
  Observations::Steady* steady = &seen->steady_green;
  steady->geometry_before = window_geometry(x, window);
  steady->before = seen->picker_on;
  click(x, window, green_at);
  wait_for_output(profile, "picked (", 1, 30);
  steady->after = redrawn(x, window, profile + "/picker.png", steady->before);
  steady->geometry_after = window_geometry(x, window);
  seen->after_green = read_sliders(x);
  steady = &seen->steady_refusal;
  steady->geometry_before = window_geometry(x, window);
  steady->before = seen->steady_green.after;
  click(x, window, white_at);
  wait_for_output(profile, "picked (", 2, 30);
  steady->after = redrawn(x, window, profile + "/picker-refusal.png", steady->before);
  steady->geometry_after = window_geometry(x, window);
  seen->after_white = read_sliders(x);
  click(x, window, target_at);
  seen->after_target = read_sliders(x);
  // Below the chart, in the margin of the centred preview: ignored.
  click(x, window, {target_at.first, target_at.second + 3 * PATCH_HEIGHT});
  seen->after_outside = read_sliders(x);
  seen->cursor_after_picks = cursor_at(target_at);
  press_keys(x, toggle_picker);
  seen->cursor_off = cursor_at({target_at.first + 1, target_at.second});
}

// Each sample size run: the pick a column of the stripes beyond the solid
// half's middle, then OK.
void drive_sample_size(const XServer& x, Observations* seen, const std::string& profile) {
  int picker_ons = 2, picks = 4;  // the chart's run had the picker on once, picked thrice
  for (Observations::SampleRun& run : seen->sample_runs) {
    const std::string window = wait_for_window(x, "^Temperature$", 120);
    run.appeared = !window.empty();
    if (!run.appeared) return;
    const Screenshot shot = screenshot(x, window, profile + "/sample.png");
    const std::pair<int, int> solid = find_colour(shot, STRIPES_SOLID);
    run.solid_found = solid.first >= 0;
    if (run.solid_found) {
      press_keys(x, "alt+g");
      wait_for_output(profile, "picker on", picker_ons++, 30);
      click(x, window, {solid.first + STRIPES_WIDTH / 2, solid.second});
      run.picked_line = wait_for_output(profile, "picked (", picks++, 30);
    }
    close_dialog(x, "alt+o");
  }
}

// As the preview should show the high-precision layer: the cast grey at the
// remembered settings, drawn at 8 bits (within a level of the exact path).
Rgb shown_before_auto() {
  Rgb shown;
  transform_pixel(HIGH_COLOUR.data(), shown.data(), make_chroma_shift(HIGH_BEFORE.angle),
                  HIGH_BEFORE.temperature, HIGH_BEFORE.exposure);
  return shown;
}

void drive_high_precision(const XServer& x, Observations* seen, const std::string& profile) {
  const std::string window = wait_for_window(x, "^Temperature$", 120);
  seen->high_appeared = !window.empty();
  if (!seen->high_appeared) return;
  // The first redraw comes once the dialog has its size: looked for until a
  // deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!seen->high_preview_shown && std::chrono::steady_clock::now() < deadline) {
    const Screenshot shot = screenshot(x, window, profile + "/high-precision.png");
    seen->high_preview_shown = find_colour(shot, shown_before_auto()).first >= 0;
    seen->high_original_shown = find_colour(shot, HIGH_COLOUR).first >= 0;
  }
  const Observations::Shown before = read_sliders(x);
  press_keys(x, "alt+u");
  for (int i = 0; i < 100; ++i) {
    seen->high_after_auto = read_sliders(x);
    if (seen->high_after_auto.temperature != before.temperature) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  close_dialog(x, "alt+o");
  const std::string ready = profile + "/high-undo-ready";
  for (int i = 0; i < 600 && access(ready.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string image_window =
      wait_for_window(x, std::to_string(HIGH_WIDTH) + "x" + std::to_string(HIGH_HEIGHT), 30);
  if (image_window.empty()) return;
  run_on_display(x, "xdotool windowfocus --sync " + image_window + " key ctrl+z");
  seen->high_undo_pressed = true;
}

// The rest of the `nth` (from 1) line of GIMP's standard output holding
// `marker`, after it: the plug-in's debug lines land there as they are
// logged. "" when none comes within the timeout.
std::string wait_for_output(const std::string& profile, const std::string& marker, int nth,
                            int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const std::string output = read_file(profile + "/stdout.txt");
    size_t at = std::string::npos;
    for (int k = 0, from = 0; k < nth; ++k, from = int(at) + 1)
      if ((at = output.find(marker, size_t(from))) == std::string::npos) break;
    if (at != std::string::npos) {
      const size_t start = at + marker.size(), end = output.find('\n', start);
      if (end != std::string::npos) return output.substr(start, end - start);
    }
    if (std::chrono::steady_clock::now() >= deadline) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// The card as the preview should draw it with the sliders as read.
Rgb card_shown(const Observations::Shown& sliders) {
  Rgb shown;
  transform_pixel(CARD.data(), shown.data(), make_chroma_shift(std::stoi(sliders.angle)),
                  std::stod(sliders.temperature), std::stoi(sliders.exposure));
  return shown;
}

// Whether the window shows `colour` as a block before the deadline: the
// preview redraws once its idle handler runs.
bool shows_within(const XServer& x, const std::string& window, const std::string& png,
                  const Rgb& colour, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  do {
    if (find_colour(screenshot(x, window, png), colour).first >= 0) return true;
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::string light_marker(double kelvin, double intended) {
  const auto name = [](double k) {
    return k == lit_greys::DAYLIGHT ? std::string("daylight") : std::to_string(int(k)) + " K";
  };
  return "light " + name(kelvin) + " to " + name(intended) + ": ";
}

// Opens on the lit picture, reads the rows and sliders, chooses the light
// and, when `intended` is given, types it.
// The keys pass tungsten, whose line appears and goes again: `steady`, when
// given, keeps the dialog before and after.
void drive_light_run(const XServer& x, Observations::LightRun* run, const std::string& profile,
                     int run_number, const char* intended, std::string* window,
                     Observations::Steady* steady = nullptr) {
  *window = wait_for_window(x, "^Temperature$", 120);
  run->appeared = !window->empty();
  if (!run->appeared) return;
  run->light_field = read_next_field(x, 'i');
  run->intended_field = read_next_field(x, 'n');
  run->opened = read_sliders(x);
  if (steady) {
    steady->geometry_before = window_geometry(x, *window);
    steady->before = screenshot(x, *window, profile + "/light-before.png");
  }
  press_keys(x, CHOOSE_LIT);
  run->choice_line =
      wait_for_output(profile, light_marker(LIT_KELVIN, lit_greys::DAYLIGHT), run_number, 30);
  run->tungsten_line =
      wait_for_output(profile, light_marker(TUNGSTEN_KELVIN, lit_greys::DAYLIGHT), run_number, 5);
  if (steady) {
    steady->after = redrawn(x, *window, profile + "/light-after.png", steady->before);
    steady->geometry_after = window_geometry(x, *window);
  }
  run->after_choice = read_sliders(x);
  run->choice_previewed =
      shows_within(x, *window, profile + "/light-choice.png", card_shown(run->after_choice), 30);
  if (!intended) return;
  type_next_field(x, 'n', intended);
  run->intended_line = wait_for_output(profile, light_marker(LIT_KELVIN, INTENDED_TYPED), 1, 30);
  run->after_intended = read_sliders(x);
  run->intended_previewed = shows_within(x, *window, profile + "/light-intended.png",
                                         card_shown(run->after_intended), 30);
}

void drive_light_rows(const XServer& x, Observations* seen, const std::string& profile) {
  std::string window;
  drive_light_run(x, &seen->light_cancelled, profile, 1, "5000", &window, &seen->steady_light);
  if (!seen->light_cancelled.appeared) return;
  close_dialog(x, "Escape");
  drive_light_run(x, &seen->light_confirmed, profile, 2, nullptr, &window);
  if (!seen->light_confirmed.appeared) return;
  // The picture for the README: the light chosen, the preview showing it,
  // the choice in focus.
  press_keys(x, "alt+i");
  seen->light_screenshot = profile + "/dialog-light.png";
  run_on_display(x, "import -window " + window + " '" + seen->light_screenshot + "'");
  close_dialog(x, "alt+o");

  Observations::LightRun& one = seen->one_colour;
  window = wait_for_window(x, "^Temperature$", 120);
  one.appeared = !window.empty();
  if (!one.appeared) return;
  one.light_field = read_next_field(x, 'i');
  one.intended_field = read_next_field(x, 'n');
  one.opened = read_sliders(x);
  Observations::Steady& steady = seen->steady_declined;
  steady.geometry_before = window_geometry(x, window);
  steady.before = screenshot(x, window, profile + "/auto-before.png");
  press_keys(x, "alt+u");
  seen->declined_line = wait_for_output(profile, "left as it is; ", 1, 30);
  steady.after = redrawn(x, window, profile + "/auto-declined.png", steady.before);
  steady.geometry_after = window_geometry(x, window);
  seen->one_colour_after_auto = read_sliders(x);
  close_dialog(x, "Escape");
}

void drive(const XServer& x, Observations* seen, const std::string& profile,
           const StubBrowser& browser) {
  std::string window;
  seen->confirmed = open_dialog(x, &window);
  if (!seen->confirmed.appeared) return;
  seen->screenshot = profile + "/dialog.png";
  run_on_display(x, "import -window " + window + " '" + seen->screenshot + "'");
  type_field(x, 't', "0.35");
  type_field(x, 'a', "60");
  type_field(x, 'e', "-10");
  // A second picture with the typed values, once the preview has redrawn.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  run_on_display(x, "import -window " + window + " '" + profile + "/dialog-warm.png'");
  close_dialog(x, "alt+o");

  seen->cancelled = open_dialog(x, &window);
  if (!seen->cancelled.appeared) return;
  type_field(x, 't', "0.9");
  close_dialog(x, "Escape");

  seen->clamped = open_dialog(x, &window);
  if (!seen->clamped.appeared) return;
  // Drag the preview's content: the next redraw must follow the new position.
  run_on_display(x, "xdotool mousemove --window " + window +
                        " 100 100 mousedown 1 sleep 0.2 mousemove_relative -- -60 -40 sleep 0.2 "
                        "mouseup 1 sleep 0.5");
  type_field(x, 't', "5");
  type_field(x, 'a', "200");
  type_field(x, 'e', "-99");
  seen->clamped_shown[0] = read_field(x, 't');
  seen->clamped_shown[1] = read_field(x, 'a');
  seen->clamped_shown[2] = read_field(x, 'e');
  close_dialog(x, "alt+o");

  seen->help = open_dialog(x, &window);
  if (!seen->help.appeared) return;
  press_keys(x, "alt+h");
  seen->help_opened = wait_for_opened(browser, 60);
  close_dialog(x, "Escape");

  const std::string ready = profile + "/undo-ready";
  for (int i = 0; i < 600 && access(ready.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string image_window = wait_for_window(x, "gimp-splash", 30);
  if (image_window.empty()) return;
  run_on_display(x, "xdotool windowfocus --sync " + image_window + " key ctrl+z");
  seen->undo_pressed = true;
  drive_picker(x, seen, profile);
  drive_light_rows(x, seen, profile);
  drive_high_precision(x, seen, profile);
  drive_sample_size(x, seen, profile);
}

class Dialog_ : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    seen = new Observations;
    const StubBrowser browser = install_stub_browser(make_temp_dir("quorvant-browser"));
    // The picker's and Auto's lines, on GIMP's standard output.
    setenv("G_MESSAGES_DEBUG", "quorvant-temperature", 1);
    seen->lit_picture = write_lit_picture(make_temp_dir("quorvant-lit"));
    const XServer x = start_xvfb();
    const GimpProcess gimp = start_gimp_gui(script_body(seen->lit_picture), x.display);
    // GIMP reads the pages only when help is asked for, long after this.
    copy_help_pages(gimp.profile_dir + "/plug-ins/quorvant-temperature");
    drive(x, seen, gimp.profile_dir, browser);
    seen->gimp = finish_gimp(gimp);
    stop_xvfb(x);
    profile = gimp.profile_dir;
  }
  static void TearDownTestSuite() { delete seen; }

  void SetUp() override {
    ASSERT_TRUE(seen->gimp.finished) << "GIMP exit " << seen->gimp.exit_status << "\n"
                                     << seen->gimp.errors;
  }

  static Fixture raw(const std::string& name) {
    const std::string bytes = read_file(profile + "/" + name + ".raw");
    return {PHOTO_WIDTH, PHOTO_HEIGHT, PHOTO_BPP,
            std::vector<unsigned char>(bytes.begin(), bytes.end())};
  }
  static std::string one(const std::string& key) { return first_emitted(seen->gimp.emitted, key); }
  static std::vector<unsigned char> stored(const std::string& key) {
    std::string text = one(key);
    text.erase(0, text.find('(') + 1);
    return parse_bytes(text);
  }

  static Observations* seen;
  static std::string profile;

 public:
  static const std::string& profile_dir() { return profile; }
};

Observations* Dialog_::seen = nullptr;

void expect_shown(const Dialog& dialog, const std::array<std::string, 3>& values) {
  ASSERT_TRUE(dialog.appeared);
  EXPECT_EQ(dialog.temperature, values[0]);
  EXPECT_EQ(dialog.angle, values[1]);
  EXPECT_EQ(dialog.exposure, values[2]);
}
std::string Dialog_::profile;

TEST_F(Dialog_, OpensWithTheDefaultsWhenNothingIsStored) {
  expect_shown(seen->confirmed, {"0.00", "30", "0"});
  std::cout << "dialog screenshot: " << seen->screenshot << "\n";
}

TEST_F(Dialog_, ConfirmedValuesAreRenderedAndRemembered) {
  const Fixture before = raw("before");
  ASSERT_EQ(before.bytes.size(), size_t(PHOTO_WIDTH) * PHOTO_HEIGHT * PHOTO_BPP);
  EXPECT_EQ(raw("confirmed").bytes, expected_bytes(before, TYPED));
  EXPECT_EQ(stored("stored-confirmed"), stored_block(TYPED));
  expect_shown(seen->cancelled, {"0.35", "60", "-10"});
}

TEST_F(Dialog_, CancelChangesNothingAndStoresNothing) {
  EXPECT_EQ(raw("cancelled").bytes, raw("before").bytes);
  EXPECT_EQ(one("dirty-cancelled"), "0");
  EXPECT_EQ(stored("stored-cancelled"), stored_block(TYPED));
  // The cancelled run stored nothing: the next one opens as confirmed before.
  expect_shown(seen->clamped, {"0.35", "60", "-10"});
}

TEST_F(Dialog_, TypingIsHeldToTheSliderRanges) {
  EXPECT_EQ(seen->clamped_shown[0], "1.00");
  EXPECT_EQ(seen->clamped_shown[1], "89");
  EXPECT_EQ(seen->clamped_shown[2], "-50");
  EXPECT_EQ(raw("clamped").bytes, expected_bytes(raw("before"), CLAMPED));
  EXPECT_EQ(stored("stored-clamped"), stored_block(CLAMPED));
}

TEST_F(Dialog_, LastValuesRunUsesTheConfirmedValues) {
  EXPECT_EQ(raw("last-values").bytes, expected_bytes(raw("before"), CLAMPED));
}

TEST_F(Dialog_, PreviewRedrawsTraceTheVisibleRectangleAndFollowScrolling) {
  std::vector<TraceBlock> previews;
  size_t whole = 0;
  for (const TraceBlock& b : trace_blocks(seen->gimp.output)) {
    EXPECT_EQ(b.channels, PHOTO_BPP);
    if (b.x == 0 && b.y == 0 && b.w == PHOTO_WIDTH && b.h == PHOTO_HEIGHT) {
      ++whole;
      continue;
    }
    previews.push_back(b);
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
    EXPECT_GT(b.w, 0);
    EXPECT_GT(b.h, 0);
    EXPECT_LE(b.x + b.w, PHOTO_WIDTH);
    EXPECT_LE(b.y + b.h, PHOTO_HEIGHT);
  }
  // Renders: confirmed, clamped, last values, the undo case.
  EXPECT_EQ(whole, 4u) << seen->gimp.output;
  // Each of the three dialogs redrew at least once; dragging moved the rectangle.
  EXPECT_GE(previews.size(), 3u) << seen->gimp.output;
  std::set<std::pair<int, int>> positions;
  for (const TraceBlock& b : previews) positions.insert({b.x, b.y});
  EXPECT_GE(positions.size(), 2u) << "the preview never processed a scrolled position\n"
                                  << seen->gimp.output;
}

TEST_F(Dialog_, HelpButtonOpensTheInstalledPage) {
  ASSERT_TRUE(seen->help.appeared);
  EXPECT_TRUE(opened_our_page(seen->help_opened, profile + "/plug-ins/quorvant-temperature"))
      << "the browser was asked to open \"" << seen->help_opened << "\"";
  // Escaped afterwards: nothing rendered, nothing stored.
  EXPECT_EQ(raw("help").bytes, raw("before").bytes);
  EXPECT_EQ(one("dirty-help"), "0");
  EXPECT_EQ(stored("stored-help"), stored_block(CLAMPED));
}

// Opening the dialog (four times here) is silent: libgimp's checks, such as
// the preview's on the drawable it is given, print nothing to GIMP's output.
TEST_F(Dialog_, OpeningTheDialogPrintsNoLibGimpWarning) {
  ASSERT_TRUE(seen->confirmed.appeared);
  for (const char* warning : {"LibGimp-CRITICAL", "LibGimpWidgets-CRITICAL", "LibGimp-WARNING"}) {
    EXPECT_EQ(seen->gimp.errors.find(warning), std::string::npos) << seen->gimp.errors;
    EXPECT_EQ(seen->gimp.output.find(warning), std::string::npos) << seen->gimp.output;
  }
}

TEST_F(Dialog_, OneUndoStepRestoresTheImage) {
  ASSERT_TRUE(seen->undo_pressed);
  EXPECT_EQ(raw("rendered").bytes, expected_bytes(raw("before"), UNDO_RUN));
  EXPECT_EQ(raw("undone").bytes, raw("before").bytes);
}

// The plug-in's debug lines after each pick and Auto.
struct Picked {
  int x, y;
  std::string temperature, angle, remaining;
};
std::vector<Picked> picked_lines(const std::string& output) {
  static const std::regex line(
      "picked \\((\\d+), (\\d+)\\): temperature (-?[0-9.]+), angle (\\d+); ([^\n]*)");
  std::vector<Picked> found;
  for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
    found.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), (*it)[3], (*it)[4], (*it)[5]});
  return found;
}

std::string two_decimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The setting the test expects for a patch: its cast worked out from its
// colour, every setting on the grid tried.
ExpectedSetting expected_for(const Patch& patch, int current_angle) {
  const Rgb& c = CHART_COLOURS[size_t(patch.row * CHART_COLUMNS + patch.column)];
  const std::vector<unsigned char> colour(c.begin(), c.end());
  const ExpectedCast cast = mean_cast(colour, 1, 1, 3, 0, 0, 0);
  return brute_force_setting(cast.u, cast.v, current_angle);
}

bool inside(const Picked& p, const Patch& patch) {
  return p.x / PATCH_WIDTH == patch.column && p.y / PATCH_HEIGHT == patch.row;
}

TEST_F(Dialog_, ThePickerSetsTheSettingThatMakesTheClickedPatchGrey) {
  ASSERT_TRUE(seen->chart_appeared);
  ASSERT_TRUE(seen->patches_found) << "the scrolled preview never showed the patches";
  EXPECT_EQ(raw("chart").bytes, chart_fixture().bytes) << "the chart was not built as planned";
  const ExpectedSetting green = expected_for(GREEN, BEFORE_PICKS.angle);
  const ExpectedSetting target = expected_for(TARGET, green.angle);
  EXPECT_EQ(seen->after_green.temperature, two_decimals(green.temperature()));
  EXPECT_EQ(seen->after_green.angle, std::to_string(green.angle));
  EXPECT_EQ(seen->after_target.temperature, two_decimals(target.temperature()));
  EXPECT_EQ(seen->after_target.angle, std::to_string(target.angle));
  // The exposure is the remembered one throughout.
  for (const auto* shown : {&seen->after_green, &seen->after_white, &seen->after_target})
    EXPECT_EQ(shown->exposure, std::to_string(BEFORE_PICKS.exposure));
  // The pick reads the layer, not the preview the green pick had adjusted:
  // the target's own cast, not the cast plus that adjustment.
  const TemperatureVals chosen = {target.temperature(), target.angle, BEFORE_PICKS.exposure};
  EXPECT_EQ(raw("picked").bytes, expected_bytes(chart_fixture(), chosen));
  EXPECT_EQ(stored("stored-picked"), stored_block(chosen));
  // Where the clicks landed, in the layer, though the preview was scrolled.
  const std::vector<Picked> lines = picked_lines(seen->gimp.output);
  // The chart's three, then one for each sample size run.
  ASSERT_EQ(lines.size(), 3u + std::size(SAMPLE_CASES)) << seen->gimp.output;
  EXPECT_TRUE(inside(lines[0], GREEN)) << lines[0].x << ", " << lines[0].y;
  EXPECT_TRUE(inside(lines[1], WHITE)) << lines[1].x << ", " << lines[1].y;
  EXPECT_TRUE(inside(lines[2], TARGET)) << lines[2].x << ", " << lines[2].y;
  EXPECT_EQ(lines[2].temperature, two_decimals(target.temperature()));
  EXPECT_EQ(lines[2].angle, std::to_string(target.angle));
  EXPECT_EQ(lines[2].remaining, "");
  std::cout << "scroll clicks before the target showed: " << seen->scroll_clicks
            << "\npicker screenshot: " << profile << "/picker.png\n";
}

// With "Sample average" off the picker reads the clicked pixel, on it
// averages the square of the radius; each choice comes back from its own
// stored block (one out of range leaves the 7 x 7 square), is kept there
// on OK, and leaves the settings' block as it was, 16 bytes of the picked
// setting.
TEST_F(Dialog_, ThePickerReadsOnePixelOrTheSquareTheSampleSizeAsks) {
  const Fixture stripes{STRIPES_WIDTH, STRIPES_HEIGHT, 4, [] {
                          const std::string bytes = read_file(profile_dir() + "/stripes.raw");
                          return std::vector<unsigned char>(bytes.begin(), bytes.end());
                        }()};
  ASSERT_EQ(stripes.bytes.size(), size_t(STRIPES_WIDTH) * STRIPES_HEIGHT * 4);
  const std::vector<Picked> lines = picked_lines(seen->gimp.output);
  for (size_t i = 0; i < std::size(SAMPLE_CASES); ++i) {
    const SampleCase& c = SAMPLE_CASES[i];
    SCOPED_TRACE(c.name);
    const Observations::SampleRun& run = seen->sample_runs[i];
    ASSERT_TRUE(run.appeared);
    ASSERT_TRUE(run.solid_found) << "the layer's solid half never showed: " << profile
                                 << "/sample.png";
    ASSERT_FALSE(run.picked_line.empty()) << seen->gimp.output;
    ASSERT_GE(lines.size(), 3 + i + 1) << seen->gimp.output;
    const Picked& picked = lines[3 + i];
    // Within the stripes, the square too.
    ASSERT_GE(picked.x, STRIPES_WIDTH / 2 + c.used.radius) << picked.x;
    ASSERT_LT(picked.x, STRIPES_WIDTH - c.used.radius) << picked.x;
    ASSERT_GE(picked.y, c.used.radius) << picked.y;
    ASSERT_LT(picked.y, STRIPES_HEIGHT - c.used.radius) << picked.y;
    // Worked out here from the layer's bytes: the one pixel, or the square.
    const auto expected_with = [&](int radius) {
      const ExpectedCast cast =
          mean_cast(stripes.bytes, STRIPES_WIDTH, STRIPES_HEIGHT, 4, picked.x, picked.y, radius);
      return brute_force_setting(cast.u, cast.v, SAMPLE_BEFORE.angle);
    };
    const ExpectedSetting one_pixel = expected_with(0), square = expected_with(c.used.radius);
    // The fixture tells the two apart.
    ASSERT_NE(one_pixel.hundredths, square.hundredths);
    const ExpectedSetting want = c.used.average ? square : one_pixel;
    EXPECT_EQ(picked.temperature, two_decimals(want.temperature()));
    EXPECT_EQ(picked.angle, std::to_string(want.angle));
    EXPECT_EQ(stored(std::string("sample-") + c.name), sample_block(c.used));
    EXPECT_EQ(stored(std::string("stored-") + c.name),
              stored_block({want.temperature(), want.angle, SAMPLE_BEFORE.exposure}));
  }
}

// The preview's own cursor says it can be dragged; the picker's crosshair
// takes its place until the picker is turned off, redraws and picks
// notwithstanding.
TEST_F(Dialog_, ThePointerIsACrosshairWhileThePickerIsOn) {
  ASSERT_TRUE(seen->patches_found);
  EXPECT_EQ(seen->cursor_before, "hand1");
  EXPECT_EQ(seen->cursor_on, "crosshair");
  EXPECT_EQ(seen->cursor_after_picks, "crosshair");
  EXPECT_EQ(seen->cursor_off, "hand1");
}

TEST_F(Dialog_, APickOnAGreenPatchSaysWhatRemains) {
  const std::vector<Picked> lines = picked_lines(seen->gimp.output);
  ASSERT_GE(lines.size(), 1u) << seen->gimp.output;
  EXPECT_EQ(lines[0].temperature, seen->after_green.temperature);
  EXPECT_EQ(lines[0].angle, seen->after_green.angle);
  const ExpectedSetting green = expected_for(GREEN, BEFORE_PICKS.angle);
  const long levels = std::lround(std::hypot(green.remaining_u, green.remaining_v));
  EXPECT_EQ(lines[0].remaining, "a green cast of " + std::to_string(levels) +
                                    " levels remains: the angle cannot reach it");
}

TEST_F(Dialog_, APickOfClippedPixelsOrBesideTheImageChangesNothing) {
  const std::vector<Picked> lines = picked_lines(seen->gimp.output);
  ASSERT_GE(lines.size(), 2u) << seen->gimp.output;
  EXPECT_EQ(lines[1].remaining,
            "Every pixel around the neutral point is clipped: there is no colour to read there, "
            "and nothing was changed.");
  EXPECT_EQ(seen->after_white.temperature, seen->after_green.temperature);
  EXPECT_EQ(seen->after_white.angle, seen->after_green.angle);
  // The click in the margin: no line (the chart's three, then the sample
  // size runs' one each), nothing moved.
  EXPECT_EQ(lines.size(), 3u + std::size(SAMPLE_CASES));
  EXPECT_EQ(seen->after_outside.temperature, seen->after_target.temperature);
  EXPECT_EQ(seen->after_outside.angle, seen->after_target.angle);
}

TEST_F(Dialog_, AutoSetsTheSettingThatRemovesTheLayersCast) {
  ASSERT_TRUE(seen->auto_appeared);
  const std::vector<unsigned char> colour(LARGE_COLOUR.begin(), LARGE_COLOUR.end());
  const ExpectedCast cast = mean_cast(colour, 1, 1, 3, 0, 0, 0);
  const ExpectedSetting want = brute_force_setting(cast.u, cast.v, stoi(seen->after_target.angle));
  EXPECT_EQ(seen->after_auto.temperature, two_decimals(want.temperature()));
  EXPECT_EQ(seen->after_auto.angle, std::to_string(want.angle));
  EXPECT_EQ(seen->after_auto.exposure, std::to_string(BEFORE_PICKS.exposure));
  // Escaped: the layer untouched, the picked settings still remembered.
  EXPECT_EQ(one("dirty-auto"), "0");
  EXPECT_EQ(stored("stored-auto"), stored("stored-picked"));
  static const std::regex line(
      "auto over (\\d+)x(\\d+) in (\\d+) ms: temperature (-?[0-9.]+), "
      "angle (\\d+); ([^\n]*)");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(seen->gimp.output, match, line)) << seen->gimp.output;
  EXPECT_EQ(match[1], std::to_string(LARGE_WIDTH));
  EXPECT_EQ(match[2], std::to_string(LARGE_HEIGHT));
  EXPECT_EQ(match[4], seen->after_auto.temperature);
  EXPECT_EQ(match[5], seen->after_auto.angle);
  std::cout << "Auto over " << LARGE_WIDTH << "x" << LARGE_HEIGHT << " in the dialog: " << match[3]
            << " ms\n";
}

// The setting the test expects for the Light rows: the light's cast on
// grey 128 minus the intended light's, by the tests' own black bodies,
// every setting on the grid tried. The library's black bodies differ from
// these by a fraction of a level: one step of the grid either way.
ExpectedSetting expected_for_lights(double kelvin, double intended) {
  const light_reference::Cast light = lit_greys::exact_cast(128, kelvin);
  const light_reference::Cast wanted = lit_greys::exact_cast(128, intended);
  return brute_force_setting(light.u - wanted.u, light.v - wanted.v, ANGLE_DEFAULT);
}

void expect_sliders_near(const Observations::Shown& shown, const ExpectedSetting& want,
                         int exposure) {
  ASSERT_FALSE(shown.temperature.empty());
  EXPECT_NEAR(std::stod(shown.temperature), want.temperature(), 0.0100001);
  EXPECT_NEAR(std::stoi(shown.angle), want.angle, 1);
  EXPECT_EQ(shown.exposure, std::to_string(exposure));
}

// The settings record as the sliders show it: hundredths, whole degrees.
TemperatureVals shown_settings(const Observations::Shown& shown) {
  return {std::lround(std::stod(shown.temperature) * 100) / 100.0, std::stoi(shown.angle),
          std::stoi(shown.exposure)};
}

Fixture lit_raw(const std::string& name) {
  const std::string bytes = read_file(Dialog_::profile_dir() + "/" + name + ".raw");
  return {LIT_WIDTH, LIT_HEIGHT, 4, std::vector<unsigned char>(bytes.begin(), bytes.end())};
}

TEST_F(Dialog_, TheLightRowsOpenAtDaylightAndApplyNothingUntilChanged) {
  ASSERT_FALSE(seen->lit_picture.empty()) << "the lit picture was not made";
  for (const Observations::LightRun* run : {&seen->light_cancelled, &seen->light_confirmed}) {
    ASSERT_TRUE(run->appeared);
    EXPECT_EQ(run->light_field, DAYLIGHT_FIELD);
    EXPECT_EQ(run->intended_field, DAYLIGHT_FIELD);
    // The remembered settings, untouched by the rows' opening.
    EXPECT_EQ(run->opened.temperature, two_decimals(LIT_BEFORE.temperature));
    EXPECT_EQ(run->opened.angle, std::to_string(LIT_BEFORE.angle));
    EXPECT_EQ(run->opened.exposure, std::to_string(LIT_BEFORE.exposure));
  }
}

TEST_F(Dialog_, ChoosingALightAndTypingAnIntendedOneSetTheSlidersAndThePreview) {
  const Observations::LightRun& run = seen->light_cancelled;
  ASSERT_TRUE(run.appeared);
  expect_sliders_near(run.after_choice, expected_for_lights(LIT_KELVIN, lit_greys::DAYLIGHT),
                      LIT_BEFORE.exposure);
  expect_sliders_near(run.after_intended, expected_for_lights(LIT_KELVIN, INTENDED_TYPED),
                      LIT_BEFORE.exposure);
  EXPECT_TRUE(run.choice_previewed) << "screenshot: " << profile << "/light-choice.png";
  EXPECT_TRUE(run.intended_previewed) << "screenshot: " << profile << "/light-intended.png";
  // The debug lines give the sliders' values, and the line under them:
  // nothing remains that the setting cannot reach.
  for (const auto& [line, shown] : {std::make_pair(run.choice_line, run.after_choice),
                                    std::make_pair(run.intended_line, run.after_intended)})
    EXPECT_EQ(line, "temperature " + shown.temperature + ", angle " + shown.angle + "; ");
  // Tungsten, on the way, is further than the temperature reaches: its
  // line says what remains, worked out here.
  const ExpectedSetting tungsten = expected_for_lights(TUNGSTEN_KELVIN, lit_greys::DAYLIGHT);
  ASSERT_EQ(tungsten.hundredths, -100);
  const long levels = std::lround(tungsten.left());
  EXPECT_EQ(run.tungsten_line, "temperature -1.00, angle " + std::to_string(tungsten.angle) +
                                   "; a yellow cast of " + std::to_string(levels) +
                                   " levels remains: the temperature cannot go further");
}

TEST_F(Dialog_, CancelForgetsTheLightAndOkStoresTheSettingItMade) {
  ASSERT_TRUE(seen->light_confirmed.appeared);
  EXPECT_EQ(lit_raw("light-cancelled").bytes, lit_raw("light-cancelled-before").bytes);
  EXPECT_EQ(one("dirty-light-cancelled"), "0");
  EXPECT_EQ(stored("stored-light-cancelled"), stored_block(LIT_BEFORE));
  // Confirmed: the same light gives the same sliders, rendered and stored
  // as three settings, as any other change of them.
  const Observations::Shown& chosen = seen->light_confirmed.after_choice;
  EXPECT_EQ(chosen.temperature, seen->light_cancelled.after_choice.temperature);
  EXPECT_EQ(chosen.angle, seen->light_cancelled.after_choice.angle);
  const Fixture before = lit_raw("light-confirmed-before");
  ASSERT_EQ(before.bytes.size(), size_t(LIT_WIDTH) * LIT_HEIGHT * 4);
  EXPECT_EQ(lit_raw("light-confirmed").bytes, expected_bytes(before, shown_settings(chosen)));
  EXPECT_EQ(stored("stored-light-confirmed"), stored_block(shown_settings(chosen)));
  std::cout << "Light rows screenshot: " << seen->light_screenshot << "\n";
}

TEST_F(Dialog_, AutoOnOneColourKeepsTheSlidersAndSaysWhy) {
  const Observations::LightRun& one_colour = seen->one_colour;
  ASSERT_TRUE(one_colour.appeared);
  // The rows were not remembered with the confirmed setting.
  EXPECT_EQ(one_colour.light_field, DAYLIGHT_FIELD);
  EXPECT_EQ(one_colour.intended_field, DAYLIGHT_FIELD);
  const TemperatureVals confirmed = shown_settings(seen->light_confirmed.after_choice);
  EXPECT_EQ(shown_settings(one_colour.opened).temperature, confirmed.temperature);
  EXPECT_EQ(one_colour.opened.angle, std::to_string(confirmed.angle));
  EXPECT_EQ(seen->one_colour_after_auto.temperature, one_colour.opened.temperature);
  EXPECT_EQ(seen->one_colour_after_auto.angle, one_colour.opened.angle);
  EXPECT_EQ(seen->one_colour_after_auto.exposure, one_colour.opened.exposure);
  EXPECT_EQ(seen->declined_line,
            "no light gives this tint, so the colors look like the scene's own");
  EXPECT_NE(seen->gimp.output.find("auto over " + std::to_string(LIT_WIDTH) + "x" +
                                   std::to_string(LIT_HEIGHT) + " in "),
            std::string::npos);
  EXPECT_EQ(one("dirty-one-colour"), "0");
  EXPECT_EQ(stored("stored-one-colour"), stored("stored-light-confirmed"));
  std::cout << "Auto declined: " << profile << "/auto-declined.png\n";
}

// The rows of the dialog's buttons at the bottom of its picture.
constexpr int BUTTON_ROWS = 48;

bool same_buttons(const Screenshot& a, const Screenshot& b) {
  return a.height > BUTTON_ROWS && clearly_differing(a, b, a.height - BUTTON_ROWS) == 0;
}

// The line under the sliders has its room from the start: a pick's line, the
// clipped square's longer one, a Light row's that comes and goes and Auto's
// leave the dialog's size, place and buttons as they were.
TEST_F(Dialog_, TheDialogHoldsStillWhenTheLineUnderTheSlidersChanges) {
  ASSERT_TRUE(seen->patches_found);
  ASSERT_TRUE(seen->one_colour.appeared);
  const std::pair<const char*, const Observations::Steady*> cases[] = {
      {"the green pick", &seen->steady_green},
      {"the clipped pick", &seen->steady_refusal},
      {"the Light row", &seen->steady_light},
      {"Auto declining", &seen->steady_declined}};
  for (const auto& [name, steady] : cases) {
    ASSERT_FALSE(steady->geometry_before.empty()) << name;
    EXPECT_EQ(steady->geometry_after, steady->geometry_before) << name;
    EXPECT_TRUE(same_buttons(steady->before, steady->after))
        << name << ": the buttons moved; pictures in " << profile;
    std::cout << name << ": " << steady->geometry_before << " before, " << steady->geometry_after
              << " after\n";
  }
}

// Pressed, the picker's label turns bold: far more pixels of the dialog
// change clearly than the theme's own pressed look changes (187 of them,
// measured with the plain label), and its buttons stay.
TEST_F(Dialog_, ThePressedPickerLooksPressed) {
  ASSERT_TRUE(seen->patches_found);
  const long changed = clearly_differing(seen->picker_off, seen->picker_on);
  std::cout << "pixels changed by pressing the picker: " << changed << "\n";
  EXPECT_GE(changed, 350) << "pictures: " << profile << "/picker-off.png, picker-on.png";
  EXPECT_TRUE(same_buttons(seen->picker_off, seen->picker_on));
}

// A 16-bit layer: the dialog's preview shows it adjusted (at 8 bits, as
// the display takes it), Auto reads its 8-bit copy, OK renders it at its
// own precision as one undo step.
TEST_F(Dialog_, AnImageAboveEightBitsIsPreviewedAdjustedAndUndoneInOneStep) {
  ASSERT_TRUE(seen->high_appeared);
  EXPECT_TRUE(seen->high_preview_shown) << "screenshot: " << profile << "/high-precision.png";
  EXPECT_FALSE(seen->high_original_shown);
  const std::vector<unsigned char> colour(HIGH_COLOUR.begin(), HIGH_COLOUR.end());
  const ExpectedCast cast = mean_cast(colour, 1, 1, 3, 0, 0, 0);
  const ExpectedSetting want = brute_force_setting(cast.u, cast.v, HIGH_BEFORE.angle);
  EXPECT_EQ(seen->high_after_auto.temperature, two_decimals(want.temperature()));
  EXPECT_EQ(seen->high_after_auto.angle, std::to_string(want.angle));
  const TemperatureVals chosen = {want.temperature(), want.angle, HIGH_BEFORE.exposure};
  EXPECT_EQ(stored("stored-high"), stored_block(chosen));
  // Every pixel rendered, within a level of the exact path's colour.
  const auto words16 = [](const std::string& name) {
    const std::string bytes = read_file(profile + "/" + name + ".raw");
    std::vector<uint16_t> words(bytes.size() / 2);
    std::memcpy(words.data(), bytes.data(), words.size() * 2);
    return words;
  };
  const std::vector<uint16_t> before = words16("high-before"), rendered = words16("high-rendered");
  ASSERT_EQ(before.size(), size_t(HIGH_WIDTH) * HIGH_HEIGHT * 4);
  ASSERT_EQ(rendered.size(), before.size());
  Rgb exact;
  transform_pixel(HIGH_COLOUR.data(), exact.data(), make_chroma_shift(chosen.angle),
                  chosen.temperature, chosen.exposure);
  for (size_t i = 0; i < rendered.size(); i += 4)
    for (int k = 0; k < 3; ++k)
      ASSERT_NEAR(rendered[i + k] / 257.0, exact[size_t(k)], 1.0) << "pixel " << i / 4;
  ASSERT_TRUE(seen->high_undo_pressed);
  EXPECT_EQ(words16("high-undone"), before);
  EXPECT_EQ(one("dirty-high-undone"), "0");
}

// The plug-in in GIMP started in another language, one more GIMP for each:
// the image in a window, the plug-in found through GIMP's "Search and Run a
// Command" by the words of its menu entry in that language (so GIMP shows
// the entry as our catalogue has it), its dialog's title as the X server has
// it, its fields read and typed through the labels' mnemonics, the Help
// button's page, and OK rendering with the typed value, which the stored
// settings then hold. The script waits for the render.
const char LANGUAGE_SCRIPT[] = R"SCHEME(
(let* ((image (car (gimp-image-new 64 48 RGB)))
       (layer (car (gimp-layer-new image 64 48 RGB-IMAGE "layer" 100 LAYER-MODE-NORMAL))))
  (gimp-image-insert-layer image layer 0 0)
  (gimp-context-set-foreground '(120 140 90))
  (gimp-drawable-fill layer FILL-FOREGROUND)
  (gimp-image-clean-all image)
  (let ((display (car (gimp-display-new image))))
    (close-output-port (open-output-file (string-append qt-dir "/shown")))
    (let wait ((start (realtime)))
      (if (and (= 0 (car (gimp-image-is-dirty image))) (< (- (realtime) start) 120))
          (wait start)))
    (emit "stored" (cadr (gimp-procedural-db-get-data "quorvant-temperature")))
    ; The image goes with its last display.
    (gimp-display-delete display)))
)SCHEME";

struct LanguageCase {
  const char* locale;
  const char* search;        // typed into the search: words of the menu entry
  const char* search_title;  // GIMP's own name of its search window
  const char* title;
  const char* read;  // mnemonics of the fields read, in order
  std::vector<std::string> shown;
  char typed;  // the mnemonic of the field that gets `typed_text`
  const char* typed_text;
  TemperatureVals stored;  // once OK has rendered
  const char* help;        // the folder of docs/help whose page Help opens
};

const LanguageCase LANGUAGE_CASES[] = {
    // "Farb_temperatur anpassen...": GIMP's own entry, "Farb_temperatur...",
    // has no "anpassen". Alt+W is "_Winkel", Alt+B "_Belichtungsausgleich".
    {"de_DE.UTF-8",
     "farbtemperatur anpassen",
     "Aktionen suchen",
     "Temperatur",
     "twb",
     {"0,00", "30", "0"},
     'w',
     "60",
     {TEMPERATURE_DEFAULT, 60, EXPOSURE_DEFAULT},
     "de"},
    // GIMP speaks Dutch; we have no Dutch catalogue, so the plug-in is
    // English. Alt+A is GTK's Cancel too there ("_Annuleren"): only
    // Temperature and Exposure have keys of their own.
    {"nl_NL.UTF-8",
     "color temperature",
     "Zoekacties",
     "Temperature",
     "te",
     {"0,00", "0"},
     'e',
     "12",
     {TEMPERATURE_DEFAULT, ANGLE_DEFAULT, 12},
     "en"},
};

struct LanguageObservations {
  std::string windows;  // the windows on the screen when the dialog was looked for
  bool appeared = false;
  std::vector<std::string> shown;
  std::string help_opened;
  std::string screenshot, search_screenshot;
  // Auto on the layer, which no light explains: its line in the language,
  // the dialog before and after it, and made larger.
  std::string auto_line;
  std::string geometry_before, geometry_after;
  Screenshot before, after;
  std::string enlarged_shot;
  std::string profile;
  GimpBatchResult gimp;
};

LanguageObservations run_in_language(const LanguageCase& language) {
  LanguageObservations seen;
  const StubBrowser browser = install_stub_browser(make_temp_dir("quorvant-browser"));
  const XServer x = start_xvfb();
  // Auto's line, on GIMP's standard output.
  setenv("G_MESSAGES_DEBUG", "quorvant-temperature", 1);
  const GimpProcess gimp = [&x, &language] {
    const ScopedEnvironment in_language(language_environment(language.locale));
    return start_gimp_gui(LANGUAGE_SCRIPT, x.display);
  }();
  seen.profile = gimp.profile_dir;
  copy_help_pages(gimp.profile_dir + "/plug-ins/quorvant-temperature");
  const std::string shown = gimp.profile_dir + "/shown";
  for (int i = 0; i < 1200 && access(shown.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string image_window = wait_for_window(x, "64x48", 60);
  if (!image_window.empty()) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    run_on_display(x, "xdotool windowfocus --sync " + image_window + " key slash");
    const std::string search = wait_for_window(x, language.search_title, 20);
    run_on_display(x, "xdotool windowfocus --sync " + search);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    run_on_display(x, std::string("xdotool type --delay 60 '") + language.search + "'");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    seen.search_screenshot = gimp.profile_dir + "/search.png";
    run_on_display(x, "import -window root '" + seen.search_screenshot + "'");
    press_keys(x, "Return");
  }
  const std::string window = wait_for_window(x, std::string("^") + language.title + "$", 60);
  seen.windows = run_on_display(x, "xdotool search --onlyvisible --name . getwindowname %@");
  seen.appeared = !window.empty();
  if (seen.appeared) {
    seen.screenshot = gimp.profile_dir + "/dialog.png";
    run_on_display(x, "import -window " + window + " '" + seen.screenshot + "'");
    for (const char* key = language.read; *key; ++key) seen.shown.push_back(read_field(x, *key));
    seen.geometry_before = window_geometry(x, window);
    seen.before = screenshot(x, window, gimp.profile_dir + "/auto-before.png");
    press_keys(x, "alt+u");
    seen.auto_line = wait_for_output(gimp.profile_dir, "left as it is; ", 1, 30);
    seen.after = redrawn(x, window, gimp.profile_dir + "/auto-after.png", seen.before);
    seen.geometry_after = window_geometry(x, window);
    type_field(x, language.typed, language.typed_text);
    // On a busy machine the key can reach no window (the field's edit took
    // the focus for a moment): the dialog gets the focus, and the key again
    // while no page was asked for.
    for (int attempt = 0; attempt < 3 && seen.help_opened.empty(); ++attempt) {
      run_on_display(x, "xdotool windowfocus --sync " + window);
      press_keys(x, "alt+h");
      seen.help_opened = wait_for_opened(browser, 20);
    }
    run_on_display(x, "xdotool windowfocus --sync " + window);
    // Larger, for the pictures in docs/: the line keeps its place under the
    // sliders.
    const Screenshot at_first_size = screenshot(x, window, gimp.profile_dir + "/help-done.png");
    run_on_display(x, "xdotool windowsize --sync " + window + " 700 640");
    seen.enlarged_shot = gimp.profile_dir + "/auto-enlarged.png";
    redrawn(x, window, seen.enlarged_shot, at_first_size);
    press_keys(x, "alt+o");
    wait_for_window_gone(x, std::string("^") + language.title + "$", 30);
  }
  seen.gimp = finish_gimp(gimp);
  stop_xvfb(x);
  return seen;
}

class DialogLanguages : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(DialogLanguages, MenuEntryTitleLabelsAndHelp) {
  ASSERT_TRUE(scratch_locales().made) << scratch_locales().why;
  const LanguageCase& language = GetParam();
  const LanguageObservations in = run_in_language(language);
  std::cout << language.locale << ": search " << in.search_screenshot << ", dialog "
            << in.screenshot << "\n";
  ASSERT_TRUE(in.appeared) << "\"" << language.search << "\" opened no window named "
                           << language.title << "; windows:\n"
                           << in.windows << in.gimp.errors;
  // The defaults, with the locale's decimal comma (Dutch has one too).
  EXPECT_EQ(in.shown, language.shown);
  // Auto leaves the sliders, says why in the language, and the dialog holds
  // still.
  EXPECT_FALSE(in.auto_line.empty()) << in.gimp.output;
  ASSERT_FALSE(in.geometry_before.empty());
  EXPECT_EQ(in.geometry_after, in.geometry_before);
  EXPECT_TRUE(same_buttons(in.before, in.after)) << "pictures in " << in.profile;
  std::cout << language.locale << ": " << in.geometry_before << " before Auto's line, "
            << in.geometry_after << " after; \"" << in.auto_line << "\"; enlarged "
            << in.enlarged_shot << "\n";
  EXPECT_TRUE(
      opened_our_page(in.help_opened, in.profile + "/plug-ins/quorvant-temperature", language.help))
      << "the browser was asked to open \"" << in.help_opened << "\"";
  ASSERT_TRUE(in.gimp.finished) << in.gimp.errors;
  std::string text = first_emitted(in.gimp.emitted, "stored");
  text.erase(0, text.find('(') + 1);
  EXPECT_EQ(parse_bytes(text), stored_block(language.stored));
}

INSTANTIATE_TEST_SUITE_P(InGimp, DialogLanguages, ::testing::ValuesIn(LANGUAGE_CASES),
                         [](const ::testing::TestParamInfo<LanguageCase>& language) {
                           return std::string(language.param.locale).substr(0, 2);
                         });

}  // namespace
