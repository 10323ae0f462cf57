// SPDX-License-Identifier: GPL-3.0-or-later
// The GIMP 3 dialog in a real GIMP 3 window under Xvfb and openbox: the
// defaults on first opening, typed values rendered and kept as the last
// values, the next dialog opening with them, Escape changing and storing
// nothing, the preview's trace, its first size and place and its growing
// with the dialog, the Help button opening our own page, and one Ctrl+Z
// undoing a whole render (merged inside GIMP) in the image's window. One
// GIMP session on a 1280x1024 screen: three dialogs; the picker, Auto on a
// grey lit by a black body and on a layer of a colour no light gives; the
// preview of a 16-bit image; the Light rows (a light chosen, an intended
// temperature typed, Reset, Escape and OK); then settings, some values at
// their defaults, confirmed and brought back from what GIMP stored; the
// picker reading one pixel or the square its sample size asks for. Then
// the dialog and its Help in German and in Dutch, a session each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <regex>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "gimp3_gui.h"
#include "help_browser.h"
#include "light_reference.h"
#include "locales.h"
#include "neutral_chart.h"
#include "neutral_search.h"
#include "precision_table.h"
#include "shell/stored_text.h"
#include "trace_blocks.h"
#include "x_session.h"

namespace {

const char PHOTO[] = QUORVANT_GIMP3_PHOTO;
// Larger than the preview can show at once, so that where it opens and how
// far it grows can be seen.
constexpr int PHOTO_WIDTH = 1200;
constexpr int PHOTO_HEIGHT = 675;
constexpr int PHOTO_BPP = 3;  // GIMP 3's splash has no alpha channel
const TemperatureVals TYPED = {0.35, 60, -10};
// The escaped dialog's selection: off the photo's middle, larger than the
// preview at its first size.
constexpr int SELECTION_X = 560;
constexpr int SELECTION_Y = 220;
constexpr int SELECTION_WIDTH = 600;
constexpr int SELECTION_HEIGHT = 420;
// What the preview shows on first opening at least, on this screen.
constexpr char SCREEN[] = "1280x1024x24";
constexpr int FIRST_PREVIEW_WIDTH = 480;
constexpr int FIRST_PREVIEW_HEIGHT = 360;
// Larger than the dialog opens, smaller than the screen: the size each
// dialog is given once it is shown. The preview keeps its first shape as it
// grows, so the height is what lets it grow: the Light rows take some.
constexpr int DIALOG_WIDTH = 760;
constexpr int DIALOG_HEIGHT = 900;
// Larger still: the preview takes the width it is given.
constexpr int ENLARGED_WIDTH = 1000;
constexpr int ENLARGED_HEIGHT = 900;

// The picker's chart, as wide as the photo and taller: the grey patch and
// the green one lie below what the preview first shows, so it must be
// scrolled to reach them.
NeutralChart chart() { return make_neutral_chart(30, 20, 15, 19, 12, 18, 0.4, 35); }
// What the picker's two clicks set: the green patch's setting first, whose
// angle is then the current one for the grey patch's.
ExpectedSetting picked_expected() {
  const NeutralChart patches = chart();
  const PatchCast green = patch_cast(patches, patches.green_column, patches.green_row);
  const ExpectedSetting after_green = brute_force_setting(green.u, green.v, TYPED.angle);
  const PatchCast grey = patch_cast(patches, patches.grey_column, patches.grey_row);
  return brute_force_setting(grey.u, grey.v, after_green.angle);
}
TemperatureVals picked_setting() {
  const ExpectedSetting picked = picked_expected();
  return {picked.temperature(), picked.angle, TYPED.exposure};
}

// Settings confirmed and then brought back from what GIMP stored: with no
// value at its default, with all but the temperature at theirs, with the
// temperature at its own (at 0 the angle alone would change no pixel: the
// exposure shows that the setting is applied), and all at their defaults.
struct StoredCase {
  const char* name;
  TemperatureVals settings;
  std::array<std::string, 3> fields;  // as typed, and as the dialog shows them
};
const StoredCase CONFIRMED_AND_STORED[] = {
    {"none-at-defaults", {-0.42, 17, -6}, {"-0.42", "17", "-6"}},
    {"temperature-alone", {0.6, 30, 0}, {"0.60", "30", "0"}},
    {"no-temperature", {0.0, 45, 12}, {"0.00", "45", "12"}},
    {"all-defaults", {0.0, 30, 0}, {"0.00", "30", "0"}},
};

// 160 x 135: smaller than the preview's area.
NeutralChart small_chart() { return make_neutral_chart(4, 3, 2, 1, 0, 2, -0.25, 50); }

// The picker's sample size: a layer smaller than the preview's area whose
// left half is one colour (found on the screen) and whose right half has
// stripes one pixel high of two greys cast apart, where one pixel and the
// square around it call for different settings. Each run starts from the
// last values GIMP keeps, written here with the sample size of the case
// (as a dialog confirmed with it leaves them); the test picks in the
// stripes and confirms.
constexpr int STRIPES_WIDTH = 120, STRIPES_HEIGHT = 90;
const TemperatureVals SAMPLE_BEFORE = {0.0, 30, 0};
struct SampleCase {
  const char* name;
  bool average;
  int radius;
};
const SampleCase SAMPLE_CASES[] = {{"sample-one-pixel", false, 2}, {"sample-averaged", true, 2}};

Fixture stripes_image() {
  const auto cast = [](double temperature, int angle) {
    const uint8_t grey[3] = {128, 128, 128};
    std::array<uint8_t, 3> c{};
    transform_pixel(grey, c.data(), make_chroma_shift(angle), temperature, 0);
    return c;
  };
  const auto solid = cast(0.2, 40), even = cast(0.5, 30), odd = cast(-0.5, 70);
  Fixture f{STRIPES_WIDTH, STRIPES_HEIGHT, 3, {}};
  for (int y = 0; y < STRIPES_HEIGHT; ++y)
    for (int x = 0; x < STRIPES_WIDTH; ++x) {
      const auto& c = x < STRIPES_WIDTH / 2 ? solid : y % 2 ? odd : even;
      f.bytes.insert(f.bytes.end(), c.begin(), c.end());
    }
  return f;
}
namespace ref = light_reference;

// A level as a camera balanced for daylight records it under a black body
// of `kelvin` (the tests' own arithmetic): multiplied in linear light,
// encoded as 8-bit sRGB.
std::array<unsigned char, 3> lit(double level, double kelvin) {
  const ref::Rgb white = ref::white_of(ref::black_body(kelvin));
  const auto byte = [level](double factor) {
    return static_cast<unsigned char>(std::lround(ref::lit_level(level, factor)));
  };
  return {byte(white.r), byte(white.g), byte(white.b)};
}

// Auto's layer: 24 MP of one grey under a cool light.
constexpr int AUTO_WIDTH = 6000;
constexpr int AUTO_HEIGHT = 4000;
constexpr double AUTO_LIGHT_KELVIN = 9000;
std::array<unsigned char, 3> auto_colour() { return lit(120, AUTO_LIGHT_KELVIN); }
// A layer of moss green, which no light explains: Auto leaves the sliders.
constexpr int DECLINED_WIDTH = 320;
constexpr int DECLINED_HEIGHT = 240;
constexpr std::array<int, 3> DECLINED_COLOUR = {78, 112, 52};
constexpr char DECLINED_REASON[] =
    "no light gives this tint, so the colors look like the scene's own";

// The Light rows on the photo. The first dialog: Shade chosen (one entry
// down from daylight), 5000 typed as the intended temperature, then Reset,
// Shade again, and Escape. The second: Electronic flash (two entries up)
// and OK.
constexpr double SHADE_KELVIN = 7500, INTENDED_TYPED = 5000, FLASH_KELVIN = 5500;
// What the rows should set, by the tests' own black bodies and sRGB and
// the search over every setting; 0 for daylight (D65). The two fits of the
// black-body locus agree to the hundredth and the degree for these lights.
ExpectedSetting light_expected(double kelvin, double intended, int current_angle) {
  const auto grey_cast = [](double k) {
    return k == 0 ? ref::grey_cast({0.3127, 0.3290}) : ref::grey_cast(ref::black_body(k));
  };
  const ref::Cast first = grey_cast(kelvin), second = grey_cast(intended);
  return brute_force_setting(first.u - second.u, first.v - second.v, current_angle);
}

const char SCRIPT[] = R"SCHEME(
(define (photo)
  (let* ((image (gimp-file-load RUN-NONINTERACTIVE PHOTO))
         (layer (vector-ref (gimp-image-get-layers image) 0)))
    (gimp-image-undo-disable image)
    (gimp-image-scale image PHOTO_WIDTH PHOTO_HEIGHT)
    (gimp-image-undo-enable image)
    (gimp-image-clean-all image)
    (list image layer)))
(define (save-raw image name)
  (file-raw-export #:run-mode RUN-NONINTERACTIVE #:image image
                   #:file (string-append qt-dir "/" name ".raw")))
(define (interactive-case name)
  (let* ((made (photo)) (image (car made)) (layer (cadr made)))
    (if (string=? name "confirmed") (save-raw image "before"))
    (if (string=? name "escaped")
        (gimp-image-select-rectangle image CHANNEL-OP-REPLACE SELECTION_X SELECTION_Y
                                     SELECTION_WIDTH SELECTION_HEIGHT))
    ; Selecting is an undo step; the test asks whether the plug-in adds one.
    (gimp-image-clean-all image)
    (emit (string-append "answer-" name)
          (car (try (lambda ()
                      (quorvant-temperature #:run-mode RUN-INTERACTIVE #:image image
                                            #:drawables (vector layer))))))
    (save-raw image name)
    (emit (string-append "dirty-" name) (gimp-image-is-dirty image))
    (gimp-image-delete image)
    (signal (string-append name ".done"))))

(interactive-case "confirmed")
(interactive-case "escaped")
(interactive-case "help")

; The picker on the chart, then Auto on a large layer of one cast grey.
(let* ((image (gimp-file-load RUN-NONINTERACTIVE CHART))
       (layer (vector-ref (gimp-image-get-layers image) 0)))
  (gimp-image-clean-all image)
  (emit "answer-picked" (car (try (lambda ()
                                    (quorvant-temperature #:run-mode RUN-INTERACTIVE #:image image
                                                          #:drawables (vector layer))))))
  (save-raw image "picked")
  (gimp-image-delete image)
  (signal "picked.done"))
(let* ((image (gimp-image-new AUTO_WIDTH AUTO_HEIGHT RGB))
       (layer (gimp-layer-new image "cast" AUTO_WIDTH AUTO_HEIGHT RGB-IMAGE 100
                              LAYER-MODE-NORMAL)))
  (gimp-image-insert-layer image layer 0 0)
  (gimp-context-set-foreground (list AUTO_COLOUR))
  (gimp-drawable-fill layer FILL-FOREGROUND)
  (gimp-image-clean-all image)
  (emit "answer-auto" (car (try (lambda ()
                                  (quorvant-temperature #:run-mode RUN-INTERACTIVE #:image image
                                                        #:drawables (vector layer))))))
  (emit "dirty-auto" (gimp-image-is-dirty image))
  (gimp-image-delete image)
  (signal "auto.done"))
(let* ((image (gimp-image-new DECLINED_WIDTH DECLINED_HEIGHT RGB))
       (layer (gimp-layer-new image "moss" DECLINED_WIDTH DECLINED_HEIGHT RGB-IMAGE 100
                              LAYER-MODE-NORMAL)))
  (gimp-image-insert-layer image layer 0 0)
  (gimp-context-set-foreground (list DECLINED_COLOUR))
  (gimp-drawable-fill layer FILL-FOREGROUND)
  (gimp-image-clean-all image)
  (try (lambda ()
         (quorvant-temperature #:run-mode RUN-INTERACTIVE #:image image #:drawables (vector layer))))
  (gimp-image-delete image)
  (signal "declined.done"))
(let* ((image (gimp-file-load RUN-NONINTERACTIVE SMALL_CHART))
       (layer (vector-ref (gimp-image-get-layers image) 0)))
  (quorvant-temperature #:run-mode RUN-INTERACTIVE #:image image #:drawables (vector layer))
  (gimp-image-delete image)
  (signal "small.done"))
; The photo at 16 bits, its values those of the 8-bit one times 257.
(let* ((made (photo)) (image (car made)) (layer (cadr made)))
  (gimp-image-convert-precision image PRECISION-U16-NON-LINEAR)
  (gimp-image-clean-all image)
  (quorvant-temperature #:run-mode RUN-INTERACTIVE #:image image #:drawables (vector layer))
  (gimp-image-delete image)
  (signal "deep.done"))
; The Light rows: a dialog escaped, one confirmed.
(interactive-case "light-escaped")
(interactive-case "light-confirmed")

; OK at a setting, then, once the test has read what GIMP stored, the next
; dialog and a last-values run on the confirmed image (which read its
; parasite), and a last-values run on another image (which reads the
; profile's file).
(define (exists? path) (catch #f (close-input-port (open-input-file path)) #t))
(define (wait-for name)
  (let wait () (if (not (exists? (string-append qt-dir "/" name))) (wait))))
; The last values GIMP attached to the image, byte for byte (Script-Fu's
; string of a parasite ends at a NUL), in a file of that name.
(define (save-parasite image name)
  (python-fu-eval
   #:run-mode RUN-NONINTERACTIVE
   #:script (string-append
             "from gi.repository import Gimp\n"
             "found = Gimp.Image.get_by_id(" (number->string image) ").get_parasite("
             "'GimpProcedureConfigRun-quorvant-temperature-last')\n"
             "open('" qt-dir "/" name ".parasite', 'wb').write("
             "bytes(found.get_data()) if found else b'')\n")))
(define (last-values image)
  (quorvant-temperature #:run-mode RUN-WITH-LAST-VALS #:image image #:drawables
                        (vector (vector-ref (gimp-image-get-layers image) 0))))
(define (stored-case name)
  (let* ((confirmed (car (photo))) (fresh (car (photo))))
    (emit (string-append "answer-" name)
          (car (try (lambda ()
                      (quorvant-temperature #:run-mode RUN-INTERACTIVE #:image confirmed
                                            #:drawables
                                            (vector (vector-ref (gimp-image-get-layers confirmed)
                                                                0)))))))
    (save-raw confirmed (string-append name "-confirmed"))
    (save-parasite confirmed name)
    (signal (string-append name ".confirmed"))
    (wait-for (string-append name ".read"))
    (try (lambda ()
           (quorvant-temperature #:run-mode RUN-INTERACTIVE #:image confirmed #:drawables
                                 (vector (vector-ref (gimp-image-get-layers confirmed) 0)))))
    (last-values confirmed)
    (save-raw confirmed (string-append name "-repeated"))
    (last-values fresh)
    (save-raw fresh (string-append name "-repeated-fresh"))
    (for-each gimp-image-delete (list confirmed fresh))
    (signal (string-append name ".done"))))
STORED_CASES

; A script's render on a displayed image, one press of Ctrl+Z in its window
; (the test's), and what the undo left.
(let* ((made (photo)) (image (car made)) (layer (cadr made)) (display (gimp-display-new image)))
  (quorvant-temperature #:run-mode RUN-NONINTERACTIVE #:image image #:drawables (vector layer)
                        #:temperature 0.35 #:angle 60 #:exposure -10)
  (save-raw image "rendered")
  (signal "rendered.done")
  (let wait () (if (not (exists? (string-append qt-dir "/undo.pressed"))) (wait)))
  (save-raw image "undone")
  (emit "dirty-undone" (gimp-image-is-dirty image))
  (gimp-display-delete display)
  (signal "undone.done"))

; The sample size runs, each once the test has written the last values.
(define (sample-case name)
  (wait-for (string-append name ".ready"))
  (let* ((image (gimp-file-load RUN-NONINTERACTIVE (string-append qt-dir "/stripes.png")))
         (layer (vector-ref (gimp-image-get-layers image) 0)))
    (emit (string-append "answer-" name)
          (car (try (lambda ()
                      (quorvant-temperature #:run-mode RUN-INTERACTIVE #:image image
                                            #:drawables (vector layer))))))
    (gimp-image-delete image)
    (signal (string-append name ".done"))))
SAMPLE_CASES
)SCHEME";

std::string script_body() {
  std::string body = SCRIPT;
  const auto replace = [&body](const std::string& from, const std::string& to) {
    body = std::regex_replace(body, std::regex(from), to);
  };
  replace("SELECTION_X", std::to_string(SELECTION_X));
  replace("SELECTION_Y", std::to_string(SELECTION_Y));
  replace("SELECTION_WIDTH", std::to_string(SELECTION_WIDTH));
  replace("SELECTION_HEIGHT", std::to_string(SELECTION_HEIGHT));
  const std::array<unsigned char, 3> colour = auto_colour();
  replace("AUTO_COLOUR", std::to_string(colour[0]) + " " + std::to_string(colour[1]) + " " +
                             std::to_string(colour[2]));
  replace("DECLINED_COLOUR", std::to_string(DECLINED_COLOUR[0]) + " " +
                                 std::to_string(DECLINED_COLOUR[1]) + " " +
                                 std::to_string(DECLINED_COLOUR[2]));
  replace("DECLINED_WIDTH", std::to_string(DECLINED_WIDTH));
  replace("DECLINED_HEIGHT", std::to_string(DECLINED_HEIGHT));
  replace("AUTO_WIDTH", std::to_string(AUTO_WIDTH));
  replace("AUTO_HEIGHT", std::to_string(AUTO_HEIGHT));
  replace("PHOTO_WIDTH", std::to_string(PHOTO_WIDTH));
  replace("PHOTO_HEIGHT", std::to_string(PHOTO_HEIGHT));
  replace("PHOTO", std::string("\"") + PHOTO + "\"");
  replace("SMALL_CHART", "(string-append qt-dir \"/small-chart.png\")");
  std::string sample_cases;
  for (const SampleCase& c : SAMPLE_CASES)
    sample_cases += std::string("(sample-case \"") + c.name + "\")\n";
  replace("SAMPLE_CASES", sample_cases);
  replace("CHART", "(string-append qt-dir \"/chart.png\")");
  std::string stored_cases;
  for (const StoredCase& c : CONFIRMED_AND_STORED)
    stored_cases += std::string("(stored-case \"") + c.name + "\")\n";
  replace("STORED_CASES", stored_cases);
  return body;
}

struct Dialog {
  bool appeared = false;
  std::array<std::string, 3> shown;  // the spin buttons' text on opening
  bool drawn = false;                // its preview drew before it was given a size
  TraceBlock first{};                // the rectangle it drew first
};

// One of CONFIRMED_AND_STORED: the dialog confirmed, what GIMP stored then,
// and the next dialog.
// One of SAMPLE_CASES: its dialog, whether the pick was made, the pick's
// debug line and the profile's last-values file after OK.
struct SampleSeen {
  Dialog dialog;
  bool clicked = false;
  std::string picked_line, last;
};

struct StoredSeen {
  Dialog confirming, reopened;
  std::string last;      // the profile's last-values file after OK
  std::string parasite;  // and the image's parasite
};

// The Light rows' two dialogs.
struct LightSeen {
  Dialog escaped, confirmed;
  // The fields (temperature, angle, exposure) after each step.
  std::array<std::string, 3> after_shade, after_intended, after_reset, after_shade_again,
      after_flash;
  // The rows' kelvin fields after Reset.
  std::string light_after_reset, intended_after_reset;
  bool preview_shown = false;  // the preview showed the fields' setting after the intended
  std::string screenshot;      // the dialog then
  std::string last_after_escape, last_after_confirm;
};

// The dialog before a line appears under the sliders and once the debug
// line says it was set: its geometry and picture.
struct Steady {
  std::string geometry_before, geometry_after;
  Screenshot before, after;
};

struct Observations {
  Dialog confirmed, escaped, help;
  TraceBlock enlarged{};  // the help dialog's preview once the dialog is enlarged
  bool enlarged_drawn = false;
  Steady steady_green, steady_declined;  // the green pick's line, Auto's
  // The last-values file as each run left it ("" when there was none).
  std::string last_after_confirmed, last_after_escaped;
  bool last_existed_after_confirmed = false;
  std::string help_opened;
  std::string defaults_shot, screenshot;  // the first dialog before and after typing
  bool grew = false;                      // the first dialog's preview drew larger once resized
  TraceBlock grown{};                     // the first rectangle it drew larger
  std::string windows;                    // the windows on the screen when Ctrl+Z was pressed
  // The picker's dialog: the preview's rectangle before and after the
  // wheel scrolled it, the fields after clicking the grey patch, the
  // dialog's picture after clicking the green one; Auto's fields, and the
  // last values before and after its Escape.
  Dialog picked, automatic, small;
  bool small_clicked = false;
  std::array<std::string, 3> after_small;
  Dialog deep;  // the 16-bit photo's: its preview's rectangle and picture
  TraceBlock deep_rect{};
  std::string deep_shot;
  size_t blocks_before_picker = 0;  // the photo's trace blocks come first
  TraceBlock unscrolled{}, scrolled{};
  bool clicked = false;
  std::array<std::string, 3> after_pick, after_auto;
  std::string picker_shot, last_before_auto, last_after_auto;
  std::string last_after_help;
  std::array<StoredSeen, std::size(CONFIRMED_AND_STORED)> stored;
  // Auto on the moss layer: the fields before and after, and whether it
  // said why it left them.
  Dialog declined;
  std::array<std::string, 3> after_declined;
  bool declined_said = false;
  LightSeen light;
  std::array<SampleSeen, std::size(SAMPLE_CASES)> samples;
  std::string stopped_at;  // the wait that timed out, when one did
  Gimp3GuiResult gimp;
};

// Waits for a trace block after the first `count` that `wanted` accepts; the
// plug-in writes each one out as it ends.
bool wait_for_block(const Gimp3Gui& gimp, size_t count,
                    const std::function<bool(const TraceBlock&)>& wanted, TraceBlock* found) {
  for (int i = 0; i < 600; ++i) {
    const std::vector<TraceBlock> blocks = trace_blocks(gimp3_output_so_far(gimp));
    for (size_t b = count; b < blocks.size(); ++b)
      if (wanted(blocks[b])) {
        *found = blocks[b];
        return true;
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

size_t blocks_so_far(const Gimp3Gui& gimp) {
  return trace_blocks(gimp3_output_so_far(gimp)).size();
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

Screenshot window_shot(const XServer& x, const std::string& window, const std::string& png) {
  run_on_display(x, "import -window " + window + " '" + png + "'");
  return read_screenshot(png);
}

// Pixels of two pictures of one size that differ clearly (by a quarter of
// the range in a channel), from `first_row` down: -1 when the sizes differ.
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

// The dialog's picture once it differs from `before`: GTK redraws a change
// when it gets to it.
Screenshot redrawn(const XServer& x, const std::string& window, const std::string& png,
                   const Screenshot& before) {
  Screenshot shot;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do shot = window_shot(x, window, png);
  while (clearly_differing(shot, before) == 0 && std::chrono::steady_clock::now() < deadline);
  return shot;
}

// The rows of the dialog's buttons at the bottom of its picture.
constexpr int BUTTON_ROWS = 48;

bool same_buttons(const Screenshot& a, const Screenshot& b) {
  return a.height > BUTTON_ROWS && clearly_differing(a, b, a.height - BUTTON_ROWS) == 0;
}

// The preview draws as soon as it has its first size, before the dialog is
// given another: that first rectangle is kept. Unless `settle` is false, the
// dialog is then given DIALOG_WIDTH x DIALOG_HEIGHT.
Dialog open_dialog(const XServer& x, const Gimp3Gui& gimp, std::string* window,
                   bool settle = true) {
  Dialog d;
  const size_t before = blocks_so_far(gimp);
  *window = wait_for_window(x, "^Temperature$", 120);
  d.appeared = !window->empty();
  if (!d.appeared) return d;
  d.drawn = wait_for_block(
      gimp, before, [](const TraceBlock&) { return true; }, &d.first);
  if (settle)
    settle_dialog(x, *window, DIALOG_WIDTH, DIALOG_HEIGHT);
  else
    focus_window(x, *window);
  d.shown = {read_field(x, 't'), read_field(x, 'a'), read_field(x, 'e')};
  return d;
}

void close_dialog(const XServer& x, const std::string& window, const std::string& keys,
                  const std::string& title = "^Temperature$") {
  focus_window(x, window);
  press_keys(x, keys);
  wait_for_window_gone(x, title, 30);
}

std::string last_values_now(const std::string& profile, bool* existed = nullptr) {
  const std::string path = gui3_last_values_path(profile);
  if (existed) *existed = access(path.c_str(), F_OK) == 0;
  return read_file(path);
}

// Notes where the drive stopped waiting, for the report.
bool stopped(Observations* seen, const std::string& at) {
  seen->stopped_at = at;
  return false;
}

// The latest trace block, once the preview has had a second to settle.
TraceBlock latest_block(const Gimp3Gui& gimp) {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::vector<TraceBlock> blocks = trace_blocks(gimp3_output_so_far(gimp));
  return blocks.empty() ? TraceBlock{} : blocks.back();
}

// Where pixel (x, y) of `expected` shows on the screen: a 16 x 16 block
// from it matched in the screenshot. -1 when it shows nowhere.
std::pair<int, int> on_screen(const Screenshot& shot, const Fixture& expected, int x, int y) {
  constexpr int SIDE = 16;
  for (int oy = 0; oy + SIDE <= shot.height; ++oy)
    for (int ox = 0; ox + SIDE <= shot.width; ++ox) {
      bool same = true;
      for (int j = 0; j < SIDE && same; ++j)
        same = std::equal(&shot.rgb[(size_t(oy + j) * shot.width + ox) * 3],
                          &shot.rgb[(size_t(oy + j) * shot.width + ox + SIDE) * 3],
                          &expected.bytes[(size_t(y + j) * expected.width + x) * 3]);
      if (same) return {ox, oy};
    }
  return {-1, -1};
}

// Where the image's origin lies on the screen while the preview shows the
// rectangle of its latest redraw: found from a block across four patches'
// corner inside it, in screenshots taken until the screen shows it. The
// origin may lie left of or above the screen's: `found` says whether the
// chart is anywhere; `rect` is the rectangle it was found for.
struct ChartOrigin {
  bool found = false;
  int x = 0, y = 0;
  TraceBlock rect{};
};
ChartOrigin chart_origin(const XServer& x, const Gimp3Gui& gimp, const std::string& profile,
                         const Fixture& shown) {
  const std::string shot = profile + "/screen.png";
  for (int i = 0; i < 20; ++i) {
    const std::vector<TraceBlock> blocks = trace_blocks(gimp3_output_so_far(gimp));
    if (!blocks.empty()) {
      const TraceBlock rect = blocks.back();
      // The first corner at least half a block inside the rectangle.
      const int corner_x =
          ((rect.x + 8) / NeutralChart::PATCH_WIDTH + 1) * NeutralChart::PATCH_WIDTH;
      const int corner_y =
          ((rect.y + 8) / NeutralChart::PATCH_HEIGHT + 1) * NeutralChart::PATCH_HEIGHT;
      run_on_display(x, "import -window root '" + shot + "'");
      const auto [cx, cy] = on_screen(read_screenshot(shot), shown, corner_x - 8, corner_y - 8);
      if (cx >= 0) return {true, cx - (corner_x - 8), cy - (corner_y - 8), rect};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return {};
}

void click_patch(const XServer& x, int origin_x, int origin_y, const NeutralChart& chart,
                 int column, int row) {
  run_on_display(x, "xdotool mousemove --sync " +
                        std::to_string(origin_x + chart.middle_x(column)) + " " +
                        std::to_string(origin_y + chart.middle_y(row)) + " click 1");
  std::this_thread::sleep_for(std::chrono::seconds(1));
}

// How often the plug-in's debug lines (on GIMP's standard error) say `text`.
size_t times_said(const std::string& profile, const std::string& text) {
  const std::string errors = read_file(profile + "/stderr.txt");
  size_t n = 0;
  for (size_t at = 0; (at = errors.find(text, at)) != std::string::npos; at += text.size()) ++n;
  return n;
}

// Waits until they say it more than `before` times.
bool wait_for_said(const std::string& profile, const std::string& text, size_t before) {
  for (int i = 0; i < 600; ++i) {
    if (times_said(profile, text) > before) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::array<std::string, 3> read_fields(const XServer& x) {
  return {read_field(x, 't'), read_field(x, 'a'), read_field(x, 'e')};
}

// A Light row's kelvin field, beside the choice its label's mnemonic
// focuses: read through the selection, or replaced and committed.
std::string read_kelvin_field(const XServer& x, char mnemonic) {
  press_keys(x, std::string("alt+") + mnemonic + " Tab ctrl+a");
  std::string text;
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string now = run_on_display(x, "xclip -o -selection primary");
    if (!now.empty() && now == text) break;
    text = now;
  }
  return text;
}
void type_kelvin_field(const XServer& x, char mnemonic, const std::string& text) {
  press_keys(x, std::string("alt+") + mnemonic + " Tab ctrl+a");
  run_on_display(x, "xdotool type --delay 30 -- '" + text + "'");
  press_keys(x, "Tab");
}

// A choice of the Light rows moved by keys (Up, Down) once its label's
// mnemonic focuses it; true once the plug-in logged the light it set.
bool choose_light(const XServer& x, const std::string& profile, char mnemonic,
                  const std::string& keys, const std::string& logged) {
  const size_t before = times_said(profile, logged);
  press_keys(x, std::string("alt+") + mnemonic + " " + keys);
  return wait_for_said(profile, logged, before);
}

TemperatureVals vals_of(const std::array<std::string, 3>& fields) {
  return {std::stod(fields[0]), std::stoi(fields[1]), std::stoi(fields[2])};
}

// The picker's dialog opens with the last values (TYPED); the wheel
// scrolls its preview down to the chart's bottom rows, the picker clicks
// the green patch and then the grey one, and OK renders. Then Auto in the
// next dialog, which Escape closes.
bool drive_picker(const XServer& x, const Gimp3Gui& gimp, Observations* seen,
                  const std::string& profile) {
  seen->blocks_before_picker = blocks_so_far(gimp);
  const NeutralChart patches = chart();
  const Fixture shown{patches.image.width, patches.image.height, 3,
                      expected_bytes(patches.image, TYPED)};
  std::string window;
  seen->picked = open_dialog(x, gimp, &window);
  if (!seen->picked.appeared) return stopped(seen, "the picker's dialog");
  seen->unscrolled = latest_block(gimp);
  const TraceBlock& before = seen->unscrolled;
  const std::string root_shot = profile + "/screen.png";
  run_on_display(x, "import -window root '" + root_shot + "'");
  auto [sx, sy] = on_screen(read_screenshot(root_shot), shown, before.x, before.y);
  if (sx >= 0) {
    const size_t blocks_before_scrolling = blocks_so_far(gimp);
    run_on_display(x, "xdotool mousemove --sync " + std::to_string(sx + before.w / 2) + " " +
                          std::to_string(sy + before.h / 2) + " click --repeat 12 --delay 50 5");
    // The preview redraws where the wheel took it.
    TraceBlock moved{};
    wait_for_block(
        gimp, blocks_before_scrolling, [&before](const TraceBlock& b) { return b.y != before.y; },
        &moved);
    const ChartOrigin origin = chart_origin(x, gimp, profile, shown);
    seen->scrolled = origin.found ? origin.rect : moved;
    const int origin_x = origin.x, origin_y = origin.y;
    if (origin.found) {
      focus_window(x, window);
      press_keys(x, "alt+g");
      Steady& steady = seen->steady_green;
      steady.geometry_before = window_geometry(x, window);
      steady.before = window_shot(x, window, profile + "/picker-before.png");
      const size_t picks = times_said(profile, "picked (");
      click_patch(x, origin_x, origin_y, patches, patches.green_column, patches.green_row);
      wait_for_said(profile, "picked (", picks);
      seen->picker_shot = profile + "/dialog-gimp3-picker.png";
      steady.after = redrawn(x, window, seen->picker_shot, steady.before);
      steady.geometry_after = window_geometry(x, window);
      click_patch(x, origin_x, origin_y, patches, patches.grey_column, patches.grey_row);
      seen->clicked = true;
    }
  }
  seen->after_pick = {read_field(x, 't'), read_field(x, 'a'), read_field(x, 'e')};
  close_dialog(x, window, "alt+o");
  if (!wait_for_file(profile + "/picked.done", 60)) return stopped(seen, "picked.done");

  seen->last_before_auto = last_values_now(profile);
  seen->automatic = open_dialog(x, gimp, &window);
  if (!seen->automatic.appeared) return stopped(seen, "Auto's dialog");
  const size_t autos = times_said(profile, "auto over 6000x4000");
  press_keys(x, "alt+u");
  if (!wait_for_said(profile, "auto over 6000x4000", autos)) return stopped(seen, "Auto's line");
  seen->after_auto = read_fields(x);
  close_dialog(x, window, "Escape");
  if (!wait_for_file(profile + "/auto.done", 120)) return stopped(seen, "auto.done");
  seen->last_after_auto = last_values_now(profile);

  // Auto on a layer of one colour no light gives, in the dialog at the size
  // it opens with; then enlarged, for the pictures in docs/.
  seen->declined = open_dialog(x, gimp, &window, false);
  if (!seen->declined.appeared) return stopped(seen, "the moss layer's dialog");
  Steady& steady = seen->steady_declined;
  steady.geometry_before = window_geometry(x, window);
  steady.before = window_shot(x, window, profile + "/declined-before.png");
  const size_t declined = times_said(profile, "left as it is; ");
  press_keys(x, "alt+u");
  seen->declined_said = wait_for_said(profile, "left as it is; ", declined);
  steady.after = redrawn(x, window, profile + "/declined-after.png", steady.before);
  steady.geometry_after = window_geometry(x, window);
  seen->after_declined = read_fields(x);
  settle_dialog(x, window, ENLARGED_WIDTH, ENLARGED_HEIGHT);
  redrawn(x, window, profile + "/declined-enlarged.png", steady.after);
  close_dialog(x, window, "Escape");
  if (!wait_for_file(profile + "/declined.done", 60)) return stopped(seen, "declined.done");

  // A chart smaller than the preview's area, which draws it in its middle.
  const NeutralChart small = small_chart();
  seen->small = open_dialog(x, gimp, &window);
  if (!seen->small.appeared) return stopped(seen, "the small chart's dialog");
  const Fixture small_shown{small.image.width, small.image.height, 3,
                            expected_bytes(small.image, picked_setting())};
  const ChartOrigin small_origin = chart_origin(x, gimp, profile, small_shown);
  const int origin_x = small_origin.x, origin_y = small_origin.y;
  if (small_origin.found) {
    focus_window(x, window);
    press_keys(x, "alt+g");
    click_patch(x, origin_x, origin_y, small, small.grey_column, small.grey_row);
    seen->small_clicked = true;
  }
  seen->after_small = {read_field(x, 't'), read_field(x, 'a'), read_field(x, 'e')};
  close_dialog(x, window, "Escape");
  if (!wait_for_file(profile + "/small.done", 60)) return stopped(seen, "small.done");

  seen->deep = open_dialog(x, gimp, &window);
  if (!seen->deep.appeared) return stopped(seen, "the 16-bit photo's dialog");
  seen->deep_rect = latest_block(gimp);
  seen->deep_shot = profile + "/dialog-gimp3-16-bit.png";
  run_on_display(x, "import -window " + window + " '" + seen->deep_shot + "'");
  close_dialog(x, window, "Escape");
  if (!wait_for_file(profile + "/deep.done", 60)) return stopped(seen, "deep.done");
  return true;
}

// Waits until the dialog's preview shows `photo` at the setting the fields
// show, where its latest redraw put the rectangle; keeps that picture.
bool wait_for_preview(const XServer& x, const Gimp3Gui& gimp, const std::string& window,
                      const Fixture& photo, const TemperatureVals& setting,
                      const std::string& shot) {
  const Fixture expected{photo.width, photo.height, photo.bpp, expected_bytes(photo, setting)};
  for (int i = 0; i < 60; ++i) {
    const std::vector<TraceBlock> blocks = trace_blocks(gimp3_output_so_far(gimp));
    if (!blocks.empty()) {
      const TraceBlock rect = blocks.back();
      run_on_display(x, "import -window " + window + " '" + shot + "'");
      const Screenshot seen = read_screenshot(shot);
      const auto [ox, oy] = on_screen(seen, expected, rect.x, rect.y);
      if (ox >= 0 && ox + rect.w <= seen.width && oy + rect.h <= seen.height) {
        size_t differing = 0;
        for (int j = 0; j < rect.h; ++j)
          for (int k = 0; k < rect.w; ++k)
            differing += !std::equal(
                &seen.rgb[(size_t(oy + j) * seen.width + ox + k) * 3],
                &seen.rgb[(size_t(oy + j) * seen.width + ox + k) * 3 + 3],
                &expected.bytes[(size_t(rect.y + j) * expected.width + rect.x + k) * 3]);
        if (differing == 0) return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return false;
}

// The Light rows on the photo: a light chosen and an intended temperature
// typed, the preview, Reset, another choice and Escape; then a light and OK.
bool drive_light(const XServer& x, const Gimp3Gui& gimp, Observations* seen,
                 const std::string& profile) {
  LightSeen& light = seen->light;
  const std::string before = read_file(profile + "/before.raw");
  const Fixture photo{PHOTO_WIDTH, PHOTO_HEIGHT, PHOTO_BPP,
                      std::vector<unsigned char>(before.begin(), before.end())};
  std::string window;
  light.escaped = open_dialog(x, gimp, &window);
  if (!light.escaped.appeared) return stopped(seen, "the Light rows' dialog");
  if (!choose_light(x, profile, 'i', "Down", "light 7500 K to daylight: "))
    return stopped(seen, "Shade's line");
  light.after_shade = read_fields(x);
  const size_t intended = times_said(profile, "light 7500 K to 5000 K: ");
  type_kelvin_field(x, 'n', "5000");
  if (!wait_for_said(profile, "light 7500 K to 5000 K: ", intended))
    return stopped(seen, "the intended temperature's line");
  light.after_intended = read_fields(x);
  // The picture for the documentation shows the light chosen focused.
  press_keys(x, "alt+i");
  light.screenshot = profile + "/dialog-gimp3-light.png";
  light.preview_shown =
      wait_for_preview(x, gimp, window, photo, vals_of(light.after_intended), light.screenshot);
  // GIMP's Reset offers the values the dialog opened with, the first of
  // its choices, and the defaults.
  focus_window(x, window);
  const size_t offered = times_said(profile, "reset offered");
  const size_t reset = times_said(profile, "reset: the Light rows back to daylight");
  press_keys(x, "alt+r");
  if (!wait_for_said(profile, "reset offered", offered)) return stopped(seen, "Reset's choices");
  press_keys(x, "Return");
  if (!wait_for_said(profile, "reset: the Light rows back to daylight", reset))
    return stopped(seen, "the reset");
  light.after_reset = read_fields(x);
  light.light_after_reset = read_kelvin_field(x, 'i');
  light.intended_after_reset = read_kelvin_field(x, 'n');
  // One entry down from daylight is Shade again, and the intended
  // temperature is daylight again.
  if (!choose_light(x, profile, 'i', "Down", "light 7500 K to daylight: "))
    return stopped(seen, "Shade's line after Reset");
  light.after_shade_again = read_fields(x);
  close_dialog(x, window, "Escape");
  if (!wait_for_file(profile + "/light-escaped.done", 60))
    return stopped(seen, "light-escaped.done");
  light.last_after_escape = last_values_now(profile);

  light.confirmed = open_dialog(x, gimp, &window);
  if (!light.confirmed.appeared) return stopped(seen, "the confirmed Light dialog");
  if (!choose_light(x, profile, 'i', "Up Up", "light 5500 K to daylight: "))
    return stopped(seen, "Electronic flash's line");
  light.after_flash = read_fields(x);
  close_dialog(x, window, "alt+o");
  if (!wait_for_file(profile + "/light-confirmed.done", 60))
    return stopped(seen, "light-confirmed.done");
  light.last_after_confirm = last_values_now(profile);
  return true;
}

// Each of CONFIRMED_AND_STORED: its values typed and confirmed, what GIMP
// stored read, and the next dialog on the same image escaped.
bool drive_stored(const XServer& x, const Gimp3Gui& gimp, Observations* seen,
                  const std::string& profile) {
  for (size_t i = 0; i < std::size(CONFIRMED_AND_STORED); ++i) {
    const StoredCase& c = CONFIRMED_AND_STORED[i];
    StoredSeen& got = seen->stored[i];
    const std::string name = c.name;
    std::string window;
    got.confirming = open_dialog(x, gimp, &window);
    if (!got.confirming.appeared) return stopped(seen, name + ": the dialog to confirm");
    type_field(x, 't', c.fields[0]);
    type_field(x, 'a', c.fields[1]);
    type_field(x, 'e', c.fields[2]);
    close_dialog(x, window, "alt+o");
    if (!wait_for_file(profile + "/" + name + ".confirmed", 60))
      return stopped(seen, name + ".confirmed");
    got.last = last_values_now(profile);
    got.parasite = read_file(profile + "/" + name + ".parasite");
    std::ofstream(profile + "/" + name + ".read").close();
    got.reopened = open_dialog(x, gimp, &window);
    if (!got.reopened.appeared) return stopped(seen, name + ": the next dialog");
    close_dialog(x, window, "Escape");
    if (!wait_for_file(profile + "/" + name + ".done", 120)) return stopped(seen, name + ".done");
  }
  return true;
}

// Returns false when a dialog or a run's end did not come: GIMP is then
// still waiting for something and must be stopped.
// The latest line of the plug-in's that starts with `text`.
std::string last_said(const std::string& profile, const std::string& text) {
  const std::string errors = read_file(profile + "/stderr.txt");
  const size_t at = errors.rfind(text);
  if (at == std::string::npos) return "";
  return errors.substr(at, errors.find('\n', at) - at);
}

// Each sample size run: the last values written, the dialog's preview
// found on the screen, a pick in the stripes, OK.
bool drive_sample_size(const XServer& x, const Gimp3Gui& gimp, Observations* seen,
                       const std::string& profile) {
  const Fixture shown{STRIPES_WIDTH, STRIPES_HEIGHT, 3,
                      expected_bytes(stripes_image(), SAMPLE_BEFORE)};
  constexpr int FOUND_X = 20, FOUND_Y = 20;  // in the solid half
  for (size_t i = 0; i < std::size(SAMPLE_CASES); ++i) {
    const SampleCase& c = SAMPLE_CASES[i];
    SampleSeen& got = seen->samples[i];
    std::ofstream(gui3_last_values_path(profile))
        << "(temperature " << SAMPLE_BEFORE.temperature << ")\n(angle " << SAMPLE_BEFORE.angle
        << ")\n(exposure " << SAMPLE_BEFORE.exposure << ")\n(sample-average "
        << (c.average ? "yes" : "no") << ")\n(sample-radius " << c.radius << ")\n";
    std::ofstream(profile + "/" + c.name + ".ready").close();
    std::string window;
    got.dialog = open_dialog(x, gimp, &window);
    if (!got.dialog.appeared) return stopped(seen, c.name);
    const std::string shot = profile + "/screen.png";
    std::pair<int, int> at{-1, -1};
    for (int k = 0; k < 20 && at.first < 0; ++k) {
      run_on_display(x, "import -window root '" + shot + "'");
      at = on_screen(read_screenshot(shot), shown, FOUND_X, FOUND_Y);
    }
    if (at.first >= 0) {
      focus_window(x, window);
      press_keys(x, "alt+g");
      const size_t picks = times_said(profile, "picked (");
      run_on_display(x, "xdotool mousemove --sync " +
                            std::to_string(at.first - FOUND_X + STRIPES_WIDTH * 3 / 4) + " " +
                            std::to_string(at.second - FOUND_Y + STRIPES_HEIGHT / 2) + " click 1");
      got.clicked = wait_for_said(profile, "picked (", picks);
      got.picked_line = last_said(profile, "picked (");
    }
    close_dialog(x, window, "alt+o");
    if (!wait_for_file(profile + "/" + c.name + ".done", 60))
      return stopped(seen, std::string(c.name) + ".done");
    got.last = last_values_now(profile);
  }
  return true;
}

bool drive(const XServer& x, const Gimp3Gui& gimp, Observations* seen, const std::string& profile,
           const StubBrowser& browser) {
  std::string window;
  seen->confirmed = open_dialog(x, gimp, &window);
  if (!seen->confirmed.appeared) return stopped(seen, "the first dialog");
  const TraceBlock first = seen->confirmed.first;
  seen->grew = wait_for_block(
      gimp, 0, [&first](const TraceBlock& b) { return b.w > first.w && b.h > first.h; },
      &seen->grown);
  // The preview redraws at its new size after settle_dialog; let it finish.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  seen->defaults_shot = profile + "/dialog-defaults.png";
  run_on_display(x, "import -window " + window + " '" + seen->defaults_shot + "'");
  type_field(x, 't', "0.35");
  type_field(x, 'a', "60");
  type_field(x, 'e', "-10");
  // The picture for the documentation, once the preview has redrawn.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  seen->screenshot = profile + "/dialog-gimp3.png";
  run_on_display(x, "import -window " + window + " '" + seen->screenshot + "'");
  close_dialog(x, window, "alt+o");
  if (!wait_for_file(profile + "/confirmed.done", 60)) return stopped(seen, "confirmed.done");
  seen->last_after_confirmed = last_values_now(profile, &seen->last_existed_after_confirmed);

  seen->escaped = open_dialog(x, gimp, &window);
  if (!seen->escaped.appeared) return stopped(seen, "the escaped dialog");
  type_field(x, 't', "0.9");
  type_field(x, 'e', "25");
  close_dialog(x, window, "Escape");
  if (!wait_for_file(profile + "/escaped.done", 60)) return stopped(seen, "escaped.done");
  seen->last_after_escaped = last_values_now(profile);

  seen->help = open_dialog(x, gimp, &window);
  if (!seen->help.appeared) return stopped(seen, "the help dialog");
  press_keys(x, "alt+h");
  seen->help_opened = wait_for_opened(browser, 60);
  // Enlarged: the preview redraws at the size it then has.
  const size_t blocks_before_enlarging = blocks_so_far(gimp);
  const Screenshot settled = window_shot(x, window, profile + "/help-settled.png");
  settle_dialog(x, window, ENLARGED_WIDTH, ENLARGED_HEIGHT);
  const int settled_width = seen->help.first.w;
  seen->enlarged_drawn = wait_for_block(
      gimp, blocks_before_enlarging,
      [settled_width](const TraceBlock& b) { return b.w > settled_width; }, &seen->enlarged);
  redrawn(x, window, profile + "/help-enlarged.png", settled);
  close_dialog(x, window, "Escape");
  if (!wait_for_file(profile + "/help.done", 60)) return stopped(seen, "help.done");
  seen->last_after_help = last_values_now(profile);
  if (!drive_picker(x, gimp, seen, profile)) return false;
  if (!drive_light(x, gimp, seen, profile)) return false;
  if (!drive_stored(x, gimp, seen, profile)) {
    // The script waits for these whatever happens, or it would never end.
    for (const StoredCase& c : CONFIRMED_AND_STORED)
      std::ofstream(profile + "/" + c.name + ".read").close();
    return false;
  }

  // The script waits for this file whatever happens, or it would never end.
  if (wait_for_file(profile + "/rendered.done", 60)) {
    const std::string image_window = wait_for_window(
        x, std::to_string(PHOTO_WIDTH) + "x" + std::to_string(PHOTO_HEIGHT) + " ", 30);
    seen->windows = run_on_display(x, "xdotool search --onlyvisible --name . getwindowname %@");
    if (!image_window.empty()) {
      run_on_display(x, "xdotool windowactivate --sync " + image_window);
      std::this_thread::sleep_for(std::chrono::seconds(1));
      press_keys(x, "ctrl+z");
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }
  std::ofstream(profile + "/undo.pressed").close();
  if (!wait_for_file(profile + "/undone.done", 60)) return false;
  return drive_sample_size(x, gimp, seen, profile);
}

// The values a last-values file holds, as GIMP's config serialisation
// writes them: "(temperature 0.34999999999999998)" and so on.
bool parse_last_values(const std::string& text, TemperatureVals* out) {
  std::smatch t, a, e;
  if (!std::regex_search(text, t, std::regex("\\(temperature (-?[0-9.eE+-]+)\\)")) ||
      !std::regex_search(text, a, std::regex("\\(angle (-?[0-9]+)\\)")) ||
      !std::regex_search(text, e, std::regex("\\(exposure (-?[0-9]+)\\)")))
    return false;
  *out = {std::stod(t[1]), std::stoi(a[1]), std::stoi(e[1])};
  return true;
}

// ImageMagick writes the chart where the script loads it, as RGB: a chart
// of few colours would otherwise become an indexed PNG.
void write_png(const Fixture& image, const std::string& path) {
  const std::string raw = path + ".rgb";
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.bytes.data()),
             static_cast<std::streamsize>(image.bytes.size()));
  const std::string command = "convert -size " + std::to_string(image.width) + "x" +
                              std::to_string(image.height) + " -depth 8 'rgb:" + raw +
                              "' 'PNG24:" + path + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

class Dialog3 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    seen = new Observations;
    const StubBrowser browser = install_stub_browser(make_temp_dir("quorvant-browser"));
    profile = make_gui3_profile();
    write_png(chart().image, profile + "/chart.png");
    write_png(small_chart().image, profile + "/small-chart.png");
    write_png(stripes_image(), profile + "/stripes.png");
    const XServer x = start_xvfb(SCREEN);
    const int window_manager = start_window_manager(x);
    const Gimp3Gui gimp = start_gimp3_gui(script_body(), x.display, profile);
    if (!drive(x, gimp, seen, profile, browser)) stop_gimp3(gimp);
    seen->gimp = finish_gimp3(gimp);
    stop_window_manager(window_manager);
    stop_xvfb(x);
  }
  static void TearDownTestSuite() { delete seen; }

  void SetUp() override {
    ASSERT_TRUE(seen->gimp.finished)
        << "stopped at " << seen->stopped_at << "; GIMP exit " << seen->gimp.exit_status << "\n"
        << seen->gimp.errors;
  }

  static Fixture raw(const std::string& name) {
    const std::string bytes = read_file(profile + "/" + name + ".raw");
    return {PHOTO_WIDTH, PHOTO_HEIGHT, PHOTO_BPP,
            std::vector<unsigned char>(bytes.begin(), bytes.end())};
  }
  static std::string one(const std::string& key) { return first_emitted(seen->gimp.emitted, key); }

  static Observations* seen;
  static std::string profile;
};

Observations* Dialog3::seen = nullptr;
std::string Dialog3::profile;

void expect_shown(const Dialog& dialog, const std::array<std::string, 3>& values) {
  ASSERT_TRUE(dialog.appeared);
  EXPECT_EQ(dialog.shown, values);
}

TEST_F(Dialog3, OpensWithTheDefaultsWhenNothingIsStored) {
  expect_shown(seen->confirmed, {"0.00", "30", "0"});
  std::cout << "dialog screenshot: " << seen->screenshot << "\n";
}

TEST_F(Dialog3, ConfirmedValuesAreRenderedAndKeptForTheNextRun) {
  const Fixture before = raw("before");
  ASSERT_EQ(before.bytes.size(), size_t(PHOTO_WIDTH) * PHOTO_HEIGHT * PHOTO_BPP);
  EXPECT_EQ(one("answer-confirmed"), "ok");
  EXPECT_EQ(raw("confirmed").bytes, expected_bytes(before, TYPED));
  EXPECT_EQ(one("dirty-confirmed"), "#t");
  // Rendered inside GIMP, through the session's copy of the operation.
  EXPECT_NE(seen->gimp.errors.find(": merged inside GIMP"), std::string::npos) << seen->gimp.errors;
  ASSERT_TRUE(seen->last_existed_after_confirmed);
  TemperatureVals stored{};
  ASSERT_TRUE(parse_last_values(seen->last_after_confirmed, &stored)) << seen->last_after_confirmed;
  EXPECT_EQ(stored.temperature, TYPED.temperature);
  EXPECT_EQ(stored.angle, TYPED.angle);
  EXPECT_EQ(stored.exposure, TYPED.exposure);
  // Each run is a new plug-in process: the values come back from the file.
  expect_shown(seen->escaped, {"0.35", "60", "-10"});
}

// A render, inside GIMP or not, is one undo step that undoes all of it.
TEST_F(Dialog3, OneUndoUndoesTheWholeRender) {
  const Fixture before = raw("before");
  EXPECT_EQ(raw("rendered").bytes, expected_bytes(before, TYPED));
  EXPECT_TRUE(raw("undone").bytes == before.bytes) << "windows: " << seen->windows;
  EXPECT_EQ(one("dirty-undone"), "#f");
}

TEST_F(Dialog3, EscapeChangesNothingAndStoresNothing) {
  ASSERT_TRUE(seen->escaped.appeared);
  EXPECT_EQ(raw("escaped").bytes, raw("before").bytes);
  EXPECT_EQ(one("dirty-escaped"), "#f");
  EXPECT_EQ(seen->last_after_escaped, seen->last_after_confirmed);
  // The values typed before Escape are gone from the next dialog too.
  expect_shown(seen->help, {"0.35", "60", "-10"});
}

TEST_F(Dialog3, PreviewRedrawsTraceTheVisibleRectangle) {
  size_t whole = 0, previews = 0;
  const std::vector<TraceBlock> blocks = trace_blocks(seen->gimp.output);
  ASSERT_GT(seen->blocks_before_picker, 0u);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const TraceBlock& b = blocks[i];
    if (b.x == 0 && b.y == 0 && b.w == PHOTO_WIDTH && b.h == PHOTO_HEIGHT) {
      ++whole;
      continue;
    }
    // The photo's previews; the chart's and Auto's layer are other sizes.
    if (i >= seen->blocks_before_picker) continue;
    EXPECT_EQ(b.channels, PHOTO_BPP);
    ++previews;
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
    EXPECT_GT(b.w, 0);
    EXPECT_GT(b.h, 0);
    EXPECT_LE(b.x + b.w, PHOTO_WIDTH);
    EXPECT_LE(b.y + b.h, PHOTO_HEIGHT);
  }
  // Three renders, the confirmed run, the Light rows' and the script's
  // before the undo, and three for each setting confirmed and brought back:
  // its OK and two last-values runs.
  EXPECT_EQ(whole, 3u + 3 * std::size(CONFIRMED_AND_STORED)) << seen->gimp.output;
  // Every dialog drew its preview (redraws after typing are coalesced, so
  // their number varies: the screenshots show that they happen).
  EXPECT_GE(previews, 3u) << seen->gimp.output;
}

// Where a rectangle's middle is off the middle of the area it previews, at
// most half a pixel each way for an odd difference of sizes.
void expect_centred(const TraceBlock& b, int x, int y, int width, int height) {
  EXPECT_LE(std::abs(2 * b.x + b.w - (2 * x + width)), 1) << b.x << " " << b.w;
  EXPECT_LE(std::abs(2 * b.y + b.h - (2 * y + height)), 1) << b.y << " " << b.h;
}

TEST_F(Dialog3, PreviewOpensLargeOnTheMiddleOfTheLayer) {
  for (const Dialog* dialog : {&seen->confirmed, &seen->help}) {
    ASSERT_TRUE(dialog->drawn);
    EXPECT_GE(dialog->first.w, FIRST_PREVIEW_WIDTH);
    EXPECT_GE(dialog->first.h, FIRST_PREVIEW_HEIGHT);
    EXPECT_LT(dialog->first.w, PHOTO_WIDTH);
    EXPECT_LT(dialog->first.h, PHOTO_HEIGHT);
    expect_centred(dialog->first, 0, 0, PHOTO_WIDTH, PHOTO_HEIGHT);
  }
}

TEST_F(Dialog3, PreviewOpensOnTheMiddleOfTheSelection) {
  ASSERT_TRUE(seen->escaped.drawn);
  const TraceBlock& b = seen->escaped.first;
  EXPECT_GE(b.w, FIRST_PREVIEW_WIDTH);
  EXPECT_GE(b.h, FIRST_PREVIEW_HEIGHT);
  EXPECT_LT(b.w, SELECTION_WIDTH);
  EXPECT_LT(b.h, SELECTION_HEIGHT);
  expect_centred(b, SELECTION_X, SELECTION_Y, SELECTION_WIDTH, SELECTION_HEIGHT);
}

TEST_F(Dialog3, PreviewGrowsWithTheDialog) {
  ASSERT_TRUE(seen->confirmed.drawn);
  ASSERT_TRUE(seen->grew) << "the preview stayed " << seen->confirmed.first.w << "x"
                          << seen->confirmed.first.h;
  // The size the dialog is given leaves room for a good deal more than it
  // opens with.
  EXPECT_GE(seen->grown.w, seen->confirmed.first.w + 100);
  EXPECT_GE(seen->grown.h, seen->confirmed.first.h + 100);
  EXPECT_LE(seen->grown.x + seen->grown.w, PHOTO_WIDTH);
  EXPECT_LE(seen->grown.y + seen->grown.h, PHOTO_HEIGHT);
}

// Made larger than the preview's first shape allows, the dialog's width goes
// to the preview (but for the dialog's margins and the scroll bar), not to
// room beside it.
TEST_F(Dialog3, PreviewTakesTheWidthOfAnEnlargedDialog) {
  ASSERT_TRUE(seen->help.drawn);
  ASSERT_TRUE(seen->enlarged_drawn) << "the preview stayed " << seen->help.first.w << " wide";
  std::cout << "preview at " << ENLARGED_WIDTH << "x" << ENLARGED_HEIGHT << ": " << seen->enlarged.w
            << "x" << seen->enlarged.h << ", pictures " << profile
            << "/help-settled.png, help-enlarged.png\n";
  EXPECT_GE(seen->enlarged.w, ENLARGED_WIDTH - 80);
  EXPECT_LE(seen->enlarged.x + seen->enlarged.w, PHOTO_WIDTH);
}

// The line under the sliders has its room from the start: a pick's line in
// a dialog given a size, and Auto's in one at the size it opened with, leave
// the dialog's size, place and buttons as they were.
TEST_F(Dialog3, TheDialogHoldsStillWhenTheLineUnderTheSlidersAppears) {
  ASSERT_TRUE(seen->clicked);
  ASSERT_TRUE(seen->declined_said);
  const std::pair<const char*, const Steady*> cases[] = {
      {"the green pick", &seen->steady_green}, {"Auto declining", &seen->steady_declined}};
  for (const auto& [name, steady] : cases) {
    ASSERT_FALSE(steady->geometry_before.empty()) << name;
    EXPECT_EQ(steady->geometry_after, steady->geometry_before) << name;
    EXPECT_TRUE(same_buttons(steady->before, steady->after))
        << name << ": the buttons moved; pictures in " << profile;
    std::cout << name << ": " << steady->geometry_before << " before, " << steady->geometry_after
              << " after\n";
  }
}

// How many pixels of `rect` differ between the screenshot at (ox, oy) and the expected image.
size_t differing_pixels(const Screenshot& shot, int ox, int oy, const Fixture& expected,
                        const TraceBlock& rect) {
  size_t differing = 0;
  for (int j = 0; j < rect.h; ++j)
    for (int i = 0; i < rect.w; ++i)
      if (!std::equal(&shot.rgb[(size_t(oy + j) * shot.width + ox + i) * 3],
                      &shot.rgb[(size_t(oy + j) * shot.width + ox + i) * 3 + 3],
                      &expected.bytes[(size_t(rect.y + j) * expected.width + rect.x + i) * 3]))
        ++differing;
  return differing;
}

TEST_F(Dialog3, PreviewShowsTheEnginesOutputForTheValuesInTheDialog) {
  // The confirmed dialog's last redraw comes right before its render.
  const std::vector<TraceBlock> blocks = trace_blocks(seen->gimp.output);
  const auto render = std::find_if(blocks.begin(), blocks.end(), [](const TraceBlock& b) {
    return b.w == PHOTO_WIDTH && b.h == PHOTO_HEIGHT;
  });
  ASSERT_NE(render, blocks.end());
  ASSERT_NE(render, blocks.begin());
  const TraceBlock rect = *(render - 1);
  const Fixture before = raw("before");
  const Fixture at_defaults{PHOTO_WIDTH, PHOTO_HEIGHT, PHOTO_BPP,
                            expected_bytes(before, DEFAULT_VALS)};
  const Fixture at_typed{PHOTO_WIDTH, PHOTO_HEIGHT, PHOTO_BPP, expected_bytes(before, TYPED)};

  const Screenshot defaults = read_screenshot(seen->defaults_shot);
  const Screenshot typed = read_screenshot(seen->screenshot);
  ASSERT_GT(defaults.width, 0);
  ASSERT_EQ(typed.width, defaults.width);
  ASSERT_EQ(typed.height, defaults.height);
  const auto [ox, oy] = on_screen(defaults, at_defaults, rect.x, rect.y);
  ASSERT_GE(ox, 0) << "the preview at the defaults is nowhere in " << seen->defaults_shot;
  ASSERT_LE(ox + rect.w, typed.width);
  ASSERT_LE(oy + rect.h, typed.height);
  EXPECT_EQ(differing_pixels(defaults, ox, oy, at_defaults, rect), 0u);
  EXPECT_EQ(differing_pixels(typed, ox, oy, at_typed, rect), 0u) << seen->screenshot;
}

TEST_F(Dialog3, HelpButtonOpensTheInstalledPage) {
  ASSERT_TRUE(seen->help.appeared);
  EXPECT_TRUE(opened_our_page(seen->help_opened, gui3_plugin_folder(profile)))
      << "the browser was asked to open \"" << seen->help_opened << "\"";
  EXPECT_EQ(raw("help").bytes, raw("before").bytes);
  EXPECT_EQ(seen->last_after_escaped, seen->last_after_help);
}

// What the fields show for a searched setting, at the dialog's digits.
std::array<std::string, 3> fields_for(const ExpectedSetting& setting, int exposure) {
  char temperature[16];
  std::snprintf(temperature, sizeof temperature, "%.2f", setting.hundredths / 100.0);
  return {temperature, std::to_string(setting.angle), std::to_string(exposure)};
}

TEST_F(Dialog3, PickerSetsWhatMakesTheClickedPointGreyWhereverThePreviewIsScrolled) {
  ASSERT_TRUE(seen->picked.appeared);
  // The wheel moved the preview well past a patch's height.
  EXPECT_GE(seen->scrolled.y, seen->unscrolled.y + 2 * NeutralChart::PATCH_HEIGHT)
      << seen->unscrolled.y << " -> " << seen->scrolled.y;
  ASSERT_TRUE(seen->clicked) << "the chart was not found on the screen";
  const NeutralChart patches = chart();
  const ExpectedSetting expected = picked_expected();
  // The exposure stays as it was.
  EXPECT_EQ(seen->after_pick, fields_for(expected, TYPED.exposure));
  // Each click read the pixels under it, in the layer's coordinates.
  const std::string at_grey = "picked (" + std::to_string(patches.middle_x(patches.grey_column)) +
                              ", " + std::to_string(patches.middle_y(patches.grey_row)) + ")";
  EXPECT_NE(seen->gimp.errors.find(at_grey), std::string::npos) << seen->gimp.errors;
  // OK renders what the fields show.
  EXPECT_EQ(one("answer-picked"), "ok");
  const TemperatureVals picked = picked_setting();
  const std::string bytes = read_file(profile + "/picked.raw");
  EXPECT_TRUE(std::vector<unsigned char>(bytes.begin(), bytes.end()) ==
              expected_bytes(patches.image, picked));
  std::cout << "picker screenshot: " << seen->picker_shot << "\n";
}

TEST_F(Dialog3, PickerSaysWhatRemainsOfACastNoAngleReaches) {
  ASSERT_TRUE(seen->clicked);
  const NeutralChart patches = chart();
  const PatchCast green = patch_cast(patches, patches.green_column, patches.green_row);
  const ExpectedSetting best = brute_force_setting(green.u, green.v, TYPED.angle);
  ASSERT_GT(best.left(), 1);
  char line[160];
  std::snprintf(line, sizeof line,
                "picked (%d, %d): temperature %.2f, angle %d; a green cast of %ld levels "
                "remains: the angle cannot reach it",
                patches.middle_x(patches.green_column), patches.middle_y(patches.green_row),
                best.hundredths / 100.0, best.angle, std::lround(best.left()));
  EXPECT_NE(seen->gimp.errors.find(line), std::string::npos) << line << "\n" << seen->gimp.errors;
}

TEST_F(Dialog3, AutoSetsWhatRemovesTheImagesCastAndEscapeKeepsNothing) {
  ASSERT_TRUE(seen->automatic.appeared);
  const std::array<unsigned char, 3> colour = auto_colour();
  const double y = KR * colour[0] + KG * colour[1] + KB * colour[2];
  const ExpectedSetting expected =
      brute_force_setting(colour[2] - y, colour[0] - y, picked_expected().angle);
  EXPECT_EQ(seen->after_auto, fields_for(expected, TYPED.exposure));
  EXPECT_EQ(one("dirty-auto"), "#f");
  EXPECT_EQ(seen->last_after_auto, seen->last_before_auto);
  std::smatch timing;
  const std::regex auto_line("auto over 6000x4000 in [0-9]+ ms");
  ASSERT_TRUE(std::regex_search(seen->gimp.errors, timing, auto_line)) << seen->gimp.errors;
  std::cout << "Auto on a 24 MP layer: " << timing[0] << "\n";
}

TEST_F(Dialog3, AutoLeavesTheSlidersOnALayerNoLightExplainsAndSaysWhy) {
  ASSERT_TRUE(seen->declined.appeared);
  EXPECT_TRUE(seen->declined_said) << seen->gimp.errors;
  EXPECT_EQ(seen->after_declined, seen->declined.shown);
  const std::regex line("auto over " + std::to_string(DECLINED_WIDTH) + "x" +
                        std::to_string(DECLINED_HEIGHT) + " in [0-9]+ ms: left as it is; " +
                        DECLINED_REASON);
  EXPECT_TRUE(std::regex_search(seen->gimp.errors, line)) << seen->gimp.errors;
}

TEST_F(Dialog3, LightRowsSetTheSettingThatTurnsOneLightIntoAnother) {
  const LightSeen& light = seen->light;
  ASSERT_TRUE(light.escaped.appeared);
  const int opened_at = std::stoi(light.escaped.shown[1]);
  const ExpectedSetting shade = light_expected(SHADE_KELVIN, 0, opened_at);
  const ExpectedSetting shade_to_intended =
      light_expected(SHADE_KELVIN, INTENDED_TYPED, shade.angle);
  // The exposure stays as it was.
  EXPECT_EQ(light.after_shade, fields_for(shade, TYPED.exposure));
  EXPECT_EQ(light.after_intended, fields_for(shade_to_intended, TYPED.exposure));
  // Each change logs its light and setting, with the line under the sliders.
  char logged[96];
  std::snprintf(logged, sizeof logged, "light 7500 K to 5000 K: temperature %.2f, angle %d; ",
                shade_to_intended.hundredths / 100.0, shade_to_intended.angle);
  EXPECT_NE(seen->gimp.errors.find(logged), std::string::npos) << logged << "\n"
                                                               << seen->gimp.errors;
  EXPECT_TRUE(light.preview_shown)
      << "the preview never showed the Light rows' setting: " << light.screenshot;
  std::cout << "Light rows' screenshot: " << light.screenshot << "\n";
}

TEST_F(Dialog3, ResetPutsTheLightRowsBackToDaylightAndEscapeKeepsNothing) {
  const LightSeen& light = seen->light;
  ASSERT_TRUE(light.escaped.appeared);
  // Reset to the values the dialog opened with: nothing of the rows' own
  // is applied, not even daylight's setting.
  EXPECT_EQ(light.after_reset, light.escaped.shown);
  EXPECT_EQ(light.light_after_reset, "6504");
  EXPECT_EQ(light.intended_after_reset, "6504");
  // The choice is at daylight again: one entry down is Shade, to daylight.
  const ExpectedSetting shade = light_expected(SHADE_KELVIN, 0, std::stoi(light.escaped.shown[1]));
  EXPECT_EQ(light.after_shade_again, fields_for(shade, TYPED.exposure));
  EXPECT_EQ(one("answer-light-escaped"), "ok");
  EXPECT_EQ(raw("light-escaped").bytes, raw("before").bytes);
  EXPECT_EQ(one("dirty-light-escaped"), "#f");
  EXPECT_EQ(light.last_after_escape, seen->last_after_auto);
}

TEST_F(Dialog3, OkRendersAndStoresTheLightRowsSetting) {
  const LightSeen& light = seen->light;
  ASSERT_TRUE(light.confirmed.appeared);
  // Two entries up from daylight: overcast daylight, then Electronic flash.
  const ExpectedSetting overcast = light_expected(6500, 0, std::stoi(light.confirmed.shown[1]));
  const ExpectedSetting flash = light_expected(FLASH_KELVIN, 0, overcast.angle);
  EXPECT_EQ(light.after_flash, fields_for(flash, TYPED.exposure));
  EXPECT_EQ(one("answer-light-confirmed"), "ok");
  const TemperatureVals setting = {flash.temperature(), flash.angle, TYPED.exposure};
  EXPECT_TRUE(raw("light-confirmed").bytes == expected_bytes(raw("before"), setting));
  TemperatureVals stored{};
  ASSERT_TRUE(parse_last_values(light.last_after_confirm, &stored)) << light.last_after_confirm;
  EXPECT_EQ(stored.temperature, setting.temperature);
  EXPECT_EQ(stored.angle, setting.angle);
  EXPECT_EQ(stored.exposure, setting.exposure);
  // Only the setting is kept: the rows are no part of it.
  EXPECT_EQ(light.last_after_confirm.find("kelvin"), std::string::npos) << light.last_after_confirm;
}

TEST_F(Dialog3, PickerFindsThePointWhereThePreviewDrawsASmallLayerInItsMiddle) {
  ASSERT_TRUE(seen->small.appeared);
  ASSERT_TRUE(seen->small_clicked) << "the small chart was not found on the screen";
  const NeutralChart small = small_chart();
  const PatchCast grey = patch_cast(small, small.grey_column, small.grey_row);
  EXPECT_EQ(
      seen->after_small,
      fields_for(brute_force_setting(grey.u, grey.v, picked_expected().angle), TYPED.exposure));
}

// Where pixel (x, y) of `expected` shows on the screen, each channel within
// `levels` of it: a 16 x 16 block matched. -1 when it shows nowhere.
std::pair<int, int> on_screen_within(const Screenshot& shot, const Fixture& expected, int x, int y,
                                     int levels) {
  constexpr int SIDE = 16;
  const auto near = [levels](unsigned char a, unsigned char b) {
    return std::abs(a - b) <= levels;
  };
  for (int oy = 0; oy + SIDE <= shot.height; ++oy)
    for (int ox = 0; ox + SIDE <= shot.width; ++ox) {
      bool same = true;
      for (int j = 0; j < SIDE && same; ++j)
        same = std::equal(&shot.rgb[(size_t(oy + j) * shot.width + ox) * 3],
                          &shot.rgb[(size_t(oy + j) * shot.width + ox + SIDE) * 3],
                          &expected.bytes[(size_t(y + j) * expected.width + x) * 3], near);
      if (same) return {ox, oy};
    }
  return {-1, -1};
}

// The 16-bit photo's preview shows its 16-bit result at 8 bits: the model
// in floating point on values v * 257, rounded to 8 bits, within a level
// everywhere, and closer to it than to the exact 8-bit model's bytes.
TEST_F(Dialog3, SixteenBitPreviewShowsItsOwnResultAtDisplayPrecision) {
  ASSERT_TRUE(seen->deep.appeared);
  const TraceBlock rect = seen->deep_rect;
  ASSERT_GT(rect.w, 0);
  const Fixture before = raw("before");
  const TemperatureVals s = picked_setting();
  Fixture precise = before;
  for (size_t p = 0; p < before.bytes.size() / 3; ++p) {
    double unit[3];
    long double adjusted[3];
    for (int c = 0; c < 3; ++c) unit[c] = before.bytes[p * 3 + c] * 257 / 65535.0;
    model_on_unit_scale(unit, adjusted, s, true);
    for (int c = 0; c < 3; ++c)
      precise.bytes[p * 3 + c] = static_cast<unsigned char>(std::lround(adjusted[c] * 255));
  }
  const std::vector<unsigned char> exact = expected_bytes(before, s);
  const Screenshot shot = read_screenshot(seen->deep_shot);
  const auto [ox, oy] = on_screen_within(shot, precise, rect.x, rect.y, 1);
  ASSERT_GE(ox, 0) << "the 16-bit preview is nowhere in " << seen->deep_shot;
  ASSERT_LE(ox + rect.w, shot.width);
  ASSERT_LE(oy + rect.h, shot.height);
  size_t farther = 0, as_precise = 0, as_exact = 0;
  for (int y = 0; y < rect.h; ++y)
    for (int x = 0; x < rect.w; ++x)
      for (int c = 0; c < 3; ++c) {
        const unsigned char got = shot.rgb[(size_t(oy + y) * shot.width + ox + x) * 3 + c];
        const size_t i = (size_t(rect.y + y) * before.width + rect.x + x) * 3 + c;
        farther += std::abs(got - precise.bytes[i]) > 1;
        as_precise += got == precise.bytes[i];
        as_exact += got == exact[i];
      }
  EXPECT_EQ(farther, 0u) << seen->deep_shot;
  EXPECT_GT(as_precise, as_exact) << seen->deep_shot;
}

// A text as a C string literal would write it, for the report.
// With "Sample average" off the picker reads the clicked pixel, on it
// averages the square of the radius, as GIMP brings the choice back from
// the last values; OK keeps it there, beside the three settings.
TEST_F(Dialog3, ThePickerReadsOnePixelOrTheSquareTheSampleSizeAsks) {
  const Fixture stripes = stripes_image();
  static const std::regex line(
      "picked \\((\\d+), (\\d+)\\): temperature (-?[0-9.]+), angle (\\d+);");
  for (size_t i = 0; i < std::size(SAMPLE_CASES); ++i) {
    const SampleCase& c = SAMPLE_CASES[i];
    const SampleSeen& got = seen->samples[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(got.dialog.appeared);
    ASSERT_TRUE(got.clicked) << "no pick: " << got.picked_line;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(got.picked_line, m, line)) << got.picked_line;
    const int px = std::stoi(m[1]), py = std::stoi(m[2]);
    // Within the stripes, the square too.
    ASSERT_GE(px, STRIPES_WIDTH / 2 + c.radius);
    ASSERT_LT(px, STRIPES_WIDTH - c.radius);
    ASSERT_GE(py, c.radius);
    ASSERT_LT(py, STRIPES_HEIGHT - c.radius);
    // Worked out here from the layer's bytes: the one pixel, or the square.
    const auto expected_with = [&](int radius) {
      const ExpectedCast cast =
          mean_cast(stripes.bytes, STRIPES_WIDTH, STRIPES_HEIGHT, 3, px, py, radius);
      return brute_force_setting(cast.u, cast.v, SAMPLE_BEFORE.angle);
    };
    const ExpectedSetting one_pixel = expected_with(0), square = expected_with(c.radius);
    ASSERT_NE(one_pixel.hundredths, square.hundredths) << "the fixture tells them apart";
    const ExpectedSetting want = c.average ? square : one_pixel;
    char temperature[16];
    std::snprintf(temperature, sizeof temperature, "%.2f", want.temperature());
    EXPECT_EQ(m[3].str(), temperature);
    EXPECT_EQ(m[4].str(), std::to_string(want.angle));
    EXPECT_EQ(one(std::string("answer-") + c.name), "ok");
    TemperatureVals stored{};
    ASSERT_TRUE(parse_last_values(got.last, &stored)) << got.last;
    EXPECT_EQ(stored.angle, want.angle) << got.last;
    EXPECT_NEAR(stored.temperature, want.temperature(), 1e-9) << got.last;
    EXPECT_EQ(stored.exposure, SAMPLE_BEFORE.exposure) << got.last;
    EXPECT_NE(got.last.find(std::string("(sample-average ") + (c.average ? "yes" : "no") + ")"),
              std::string::npos)
        << got.last;
    EXPECT_NE(got.last.find("(sample-radius " + std::to_string(c.radius) + ")"), std::string::npos)
        << got.last;
  }
}

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    char code[8] = {c, 0};
    if (c == '\n')
      std::snprintf(code, sizeof code, "\\n");
    else if (c == '"' || c == '\\')
      std::snprintf(code, sizeof code, "\\%c", c);
    else if (static_cast<unsigned char>(c) < 0x20)
      std::snprintf(code, sizeof code, "\\x%02x", c);
    out += code;
  }
  return out;
}

// What GIMP stored after OK, in the profile and on the image (where its
// text ends in a NUL), with values at their defaults or not: what it
// wrote is read back whole, the next dialog on the image opens with it, and
// a last-values run applies it, on the image confirmed (from its parasite)
// and on another (from the profile's file).
TEST_F(Dialog3, ConfirmedValuesComeBackFromWhatGimpStored) {
  const Fixture before = raw("before");
  for (size_t i = 0; i < std::size(CONFIRMED_AND_STORED); ++i) {
    const StoredCase& c = CONFIRMED_AND_STORED[i];
    const StoredSeen& got = seen->stored[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(got.confirming.appeared);
    EXPECT_EQ(one(std::string("answer-") + c.name), "ok");
    const Fixture confirmed{PHOTO_WIDTH, PHOTO_HEIGHT, PHOTO_BPP,
                            expected_bytes(before, c.settings)};
    EXPECT_TRUE(raw(std::string(c.name) + "-confirmed").bytes == confirmed.bytes);
    for (const auto& [where, text] :
         {std::pair{"in the profile", got.last}, std::pair{"on the image", got.parasite}}) {
      SCOPED_TRACE(where);
      std::cout << c.name << ": GIMP stored " << where << " \"" << escaped(text) << "\"\n";
      TemperatureVals stored = {0.5, 45, 5};
      EXPECT_TRUE(parse_stored_text(text, &stored)) << text;
      EXPECT_EQ(stored.temperature, c.settings.temperature);
      EXPECT_EQ(stored.angle, c.settings.angle);
      EXPECT_EQ(stored.exposure, c.settings.exposure);
    }
    expect_shown(got.reopened, c.fields);
    EXPECT_TRUE(raw(std::string(c.name) + "-repeated").bytes ==
                expected_bytes(confirmed, c.settings));
    EXPECT_TRUE(raw(std::string(c.name) + "-repeated-fresh").bytes == confirmed.bytes);
  }
  EXPECT_EQ(seen->gimp.errors.find("could not be read whole"), std::string::npos)
      << seen->gimp.errors;
}

// GIMP 3 in a language we have a catalogue for and in one we have none
// for, each in a session of its own (the language is chosen once per
// process): the dialog's title, labels and mnemonics follow our catalogue
// or stay English, the fields write numbers as the locale does, and Help
// opens the page in the session's language or, lacking one, the English
// page.
const char LANGUAGE_SCRIPT[] = R"SCHEME(
(let* ((image (gimp-file-load RUN-NONINTERACTIVE PHOTO))
       (layer (vector-ref (gimp-image-get-layers image) 0)))
  (gimp-image-scale image PHOTO_WIDTH PHOTO_HEIGHT)
  (try (lambda ()
         (quorvant-temperature #:run-mode RUN-INTERACTIVE #:image image
                               #:drawables (vector layer))))
  (gimp-image-delete image)
  (signal "language.done"))
)SCHEME";

struct LanguageCase {
  const char* locale;
  const char* title;  // the dialog window's name, as a regular expression
  // The mnemonics of the temperature, angle and exposure labels, and what
  // those fields show on first opening.
  std::array<char, 3> mnemonics;
  std::array<std::string, 3> defaults;
  // Those of them that a button GIMP adds to the dialog has too, in GIMP's
  // catalogue for the language: GTK then hands the focus to each in turn,
  // the button first, so that the field takes a second press.
  const char* shared_with_gimp;
  // The Help button's mnemonic, from GIMP's own catalogue (gimp30-libgimp:
  // "_Hilfe", "_Hulp").
  char help_mnemonic;
  const char* help_language;  // the folder of docs/help whose page Help opens
};

// Dutch writes a decimal comma as German does; GIMP has a Dutch catalogue,
// we have none. GIMP's Dutch Cancel is "_Annuleren", beside our English
// "_Angle".
const LanguageCase LANGUAGES[] = {
    {"de_DE.UTF-8", "^Temperatur$", {'t', 'w', 'b'}, {"0,00", "30", "0"}, "", 'h', "de"},
    {"nl_NL.UTF-8", "^Temperature$", {'t', 'a', 'e'}, {"0,00", "30", "0"}, "a", 'h', "en"},
};

struct LanguageObservations {
  bool appeared = false;
  std::array<std::string, 3> shown;  // through the case's mnemonics
  std::string help_opened;
  std::string plugin_folder;
  std::string screenshot;
  std::string windows;           // the windows on the screen when the dialog was looked for
  std::string other_title_shot;  // the dialog under another title, when it came so
  // Auto on the photo: whether it said so, the dialog before and after.
  bool auto_said = false;
  Steady steady;
  std::string profile;
  Gimp3GuiResult gimp;
};

LanguageObservations run_in_language(const LanguageCase& language) {
  LanguageObservations seen;
  std::string body =
      std::regex_replace(LANGUAGE_SCRIPT, std::regex("PHOTO_WIDTH"), std::to_string(PHOTO_WIDTH));
  body = std::regex_replace(body, std::regex("PHOTO_HEIGHT"), std::to_string(PHOTO_HEIGHT));
  body = std::regex_replace(body, std::regex("PHOTO"), std::string("\"") + PHOTO + "\"");
  const StubBrowser browser = install_stub_browser(make_temp_dir("quorvant-browser"));
  const std::string profile = make_gui3_profile();
  seen.plugin_folder = gui3_plugin_folder(profile);
  const XServer x = start_xvfb(SCREEN);
  const int window_manager = start_window_manager(x);
  const Gimp3Gui gimp =
      start_gimp3_gui(body, x.display, profile, language_environment(language.locale));
  const std::string window = wait_for_window(x, language.title, 120);
  seen.appeared = !window.empty();
  seen.windows = run_on_display(x, "xdotool search --onlyvisible --name . getwindowname %@");
  if (!seen.appeared) {
    const std::string other = wait_for_window(x, "^Temperatur", 5);
    if (!other.empty()) {
      seen.other_title_shot = profile + "/other-title.png";
      run_on_display(x, "import -window " + other + " '" + seen.other_title_shot + "'");
    }
  }
  if (seen.appeared) {
    settle_dialog(x, window, DIALOG_WIDTH, DIALOG_HEIGHT);
    for (size_t i = 0; i < seen.shown.size(); ++i) {
      const char mnemonic = language.mnemonics[i];
      if (std::strchr(language.shared_with_gimp, mnemonic))
        press_keys(x, std::string("alt+") + mnemonic);
      seen.shown[i] = read_field(x, mnemonic);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    seen.screenshot =
        profile + "/dialog-gimp3-" + std::string(language.locale).substr(0, 2) + ".png";
    run_on_display(x, "import -window " + window + " '" + seen.screenshot + "'");
    seen.profile = profile;
    seen.steady.geometry_before = window_geometry(x, window);
    seen.steady.before = read_screenshot(seen.screenshot);
    const size_t autos = times_said(profile, "auto over ");
    press_keys(x, "alt+u");
    seen.auto_said = wait_for_said(profile, "auto over ", autos);
    seen.steady.after = redrawn(x, window, profile + "/auto-after.png", seen.steady.before);
    seen.steady.geometry_after = window_geometry(x, window);
    press_keys(x, std::string("alt+") + language.help_mnemonic);
    seen.help_opened = wait_for_opened(browser, 60);
    close_dialog(x, window, "Escape", language.title);
  }
  if (!seen.appeared || !wait_for_file(profile + "/language.done", 60)) stop_gimp3(gimp);
  seen.gimp = finish_gimp3(gimp);
  stop_window_manager(window_manager);
  stop_xvfb(x);
  return seen;
}

class Dialog3Languages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const ScratchLocales& locales = scratch_locales();
    locales_made = locales.made;
    why = locales.why;
    seen = new std::vector<LanguageObservations>;
    if (!locales.made) return;
    for (const LanguageCase& language : LANGUAGES) seen->push_back(run_in_language(language));
  }
  static void TearDownTestSuite() { delete seen; }

  void SetUp() override { ASSERT_TRUE(locales_made) << why; }

  static bool locales_made;
  static std::string why;
  static std::vector<LanguageObservations>* seen;
};

bool Dialog3Languages::locales_made = false;
std::string Dialog3Languages::why;
std::vector<LanguageObservations>* Dialog3Languages::seen = nullptr;

TEST_F(Dialog3Languages, TitleLabelsAndNumbersFollowTheLanguage) {
  for (size_t i = 0; i < std::size(LANGUAGES); ++i) {
    const LanguageCase& language = LANGUAGES[i];
    const LanguageObservations& got = seen->at(i);
    SCOPED_TRACE(language.locale);
    EXPECT_TRUE(got.appeared) << "no window named " << language.title << " among:\n"
                              << got.windows << "\n"
                              << got.other_title_shot;
    if (!got.appeared) continue;
    EXPECT_EQ(got.shown, language.defaults);
    std::cout << language.locale << " dialog screenshot: " << got.screenshot << "\n";
    // Auto's line in the language leaves the dialog as it was.
    EXPECT_TRUE(got.auto_said);
    ASSERT_FALSE(got.steady.geometry_before.empty());
    EXPECT_EQ(got.steady.geometry_after, got.steady.geometry_before);
    EXPECT_TRUE(same_buttons(got.steady.before, got.steady.after)) << "pictures in " << got.profile;
    std::cout << language.locale << ": " << got.steady.geometry_before << " before Auto, "
              << got.steady.geometry_after << " after\n";
  }
}

TEST_F(Dialog3Languages, HelpOpensThePageInTheLanguageOrTheEnglishOne) {
  for (size_t i = 0; i < std::size(LANGUAGES); ++i) {
    const LanguageCase& language = LANGUAGES[i];
    const LanguageObservations& got = seen->at(i);
    SCOPED_TRACE(language.locale);
    if (!got.appeared) {
      ADD_FAILURE() << "no dialog";
      continue;
    }
    EXPECT_TRUE(opened_our_page(got.help_opened, got.plugin_folder, language.help_language))
        << "the browser was asked to open \"" << got.help_opened << "\"";
    // Escape after Help closed the dialog, and the script went on to its end.
    EXPECT_TRUE(got.gimp.finished) << got.gimp.errors;
  }
}

}  // namespace
