// SPDX-License-Identifier: GPL-3.0-or-later
// Scripted runs inside a real GIMP 2.10: registration, non-interactive and
// last-values runs, refusals, selection bounds, trace and remembered settings;
// the two finders, quorvant-temperature-neutral and -auto. Every case runs in one GIMP session,
// started once for the suite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "color/transform.h"
#include "fixtures.h"
#include "gimp_session.h"
#include "lit_greys.h"
#include "locales.h"
#include "neutral_search.h"
#include "scripted_session.h"

namespace {

// Status numbers as the test-call plug-in hands them back.
constexpr int EXECUTION_ERROR = 0;
constexpr int CALLING_ERROR = 1;
constexpr int SUCCESS = 3;

const Fixture RGB_FIXTURE = make_fixture(23, 17, 3, 1);
const Fixture RGBA_FIXTURE = make_fixture(19, 13, 4, 2);
const Fixture SMALL_RGB = make_fixture(5, 4, 3, 3);

const TemperatureVals RGB_SETTINGS = {0.73, 52, -12};
const TemperatureVals RGBA_SETTINGS = {-0.61, 17, 9};
const TemperatureVals SELECTION_SETTINGS = {0.5, 40, 5};
const TemperatureVals SEEDED = {-0.35, 70, 8};
const TemperatureVals OUT_OF_RANGE_BLOCK = {0.2, 0, 0};
const TemperatureVals TALL_SETTINGS = {-0.44, 33, 6};

std::string settings_args(const TemperatureVals& s) {
  std::ostringstream out;
  out.precision(17);
  out << s.temperature << " " << s.angle << " " << s.exposure;
  return out.str();
}

std::string make_layer(const Fixture& f) {
  return "(make-layer " + std::to_string(f.width) + " " + std::to_string(f.height) + " " +
         (f.bpp == 4 ? "RGBA-IMAGE " : "RGB-IMAGE ") + scheme_bytes(f.bytes) + ")";
}

// A case is one image made from a fixture, some calls on it and the pixels
// emitted afterwards; each is caught on its own so one failure loses nothing
// else.
std::string run_case(const std::string& name, const Fixture& f, const std::string& calls) {
  return "(catch (emit \"case-error\" \"" + name + "\")\n (let* ((made " + make_layer(f) +
         ") (image (car made)) (layer (cadr made)))\n  " + calls + "\n  (emit-pixels \"" + name +
         "\" layer)\n  (gimp-image-delete image)))\n";
}

std::string noninteractive(const TemperatureVals& s) {
  return "(quorvant-temperature RUN-NONINTERACTIVE image layer " + settings_args(s) + ")";
}

std::string set_block(const std::vector<unsigned char>& block) {
  return "(gimp-procedural-db-set-data \"quorvant-temperature\" " + std::to_string(block.size()) +
         " " + scheme_bytes(block) + ")\n";
}

struct Refusal {
  std::string name;
  int argument_count;
  int run_mode;
  std::string target;  // which drawable: a Scheme expression over image and layer
  std::string settings;
  int nan;
  int expected_status;
  // How the message starts; empty: the bare status.
  std::string expected_message = "";
  // The message is GIMP's own sentence about the target: expected_message
  // is then its format, to be given the target's name and id.
  bool about_target = false;
};

// The refusals of the drawable say why; those of the arguments stay bare.
// GIMP itself refuses a NaN and an identifier of nothing before the plug-in
// runs.
const char BY_GIMP[] = "Procedure 'quorvant-temperature' has been called with ";
const char GRAY_MESSAGE[] =
    "Color temperature works on RGB layers; the selected layer is grayscale. Convert the image "
    "to RGB first (Image > Mode > RGB).";
// What GIMP 2.10's PDB says of an item whose pixels are locked (msgid of
// GIMP's catalogue gimp20), as its own filters refuse it.
const char LOCKED[] = "Item '%s' (%d) cannot be modified because its contents are locked";
const char CHANNEL_MESSAGE[] =
    "Color temperature works on layers; the selected drawable is a channel.";
const char MASK_MESSAGE[] =
    "Color temperature works on layers; the selected drawable is a layer mask.";

const std::vector<Refusal>& refusals() {
  static const std::vector<Refusal> list = {
      {"temperature-above", 6, 1, "layer", "1.000001 30 0", 0, CALLING_ERROR},
      {"temperature-below", 6, 1, "layer", "-1.5 30 0", 0, CALLING_ERROR},
      {"temperature-nan", 6, 1, "layer", "0.5 30 0", 1, CALLING_ERROR, BY_GIMP},
      {"angle-0", 6, 1, "layer", "0.5 0 0", 0, CALLING_ERROR},
      {"angle-90", 6, 1, "layer", "0.5 90 0", 0, CALLING_ERROR},
      {"exposure-above", 6, 1, "layer", "0.5 30 51", 0, CALLING_ERROR},
      {"exposure-below", 6, 1, "layer", "0.5 30 -51", 0, CALLING_ERROR},
      {"five-arguments", 5, 1, "layer", "0.5 30 0", 0, CALLING_ERROR},
      {"seven-arguments", 7, 1, "layer", "0.5 30 0", 0, CALLING_ERROR},
      {"two-arguments-interactive", 2, 0, "layer", "0.5 30 0", 0, CALLING_ERROR},
      {"two-arguments-last-values", 2, 2, "layer", "0.5 30 0", 0, CALLING_ERROR},
      {"no-arguments", 0, 1, "layer", "0.5 30 0", 0, CALLING_ERROR},
      {"unknown-run-mode", 6, 3, "layer", "0.5 30 0", 0, CALLING_ERROR},
      {"missing-drawable", 6, 1, "99999", "0.5 30 0", 0, CALLING_ERROR, BY_GIMP},
      {"gray-layer", 6, 1, "(gray-layer image)", "0.5 30 0", 0, EXECUTION_ERROR, GRAY_MESSAGE},
      {"indexed-layer", 6, 1, "(indexed-layer image layer)", "0.5 30 0", 0, EXECUTION_ERROR,
       "Color temperature works on RGB layers; the selected layer is indexed. Convert the image to "
       "RGB first (Image > Mode > RGB)."},
      {"channel", 6, 1, "(new-channel image)", "0.5 30 0", 0, EXECUTION_ERROR, CHANNEL_MESSAGE},
      {"layer-mask", 6, 1, "(new-mask layer)", "0.5 30 0", 0, EXECUTION_ERROR, MASK_MESSAGE},
      {"layer-group", 6, 1, "(group-around image layer)", "0.5 30 0", 0, EXECUTION_ERROR,
       "Color temperature works on single layers; the selected layer is a layer group. Select one "
       "of its layers."},
      {"gray-last-values", 6, 2, "(gray-layer image)", "0.5 30 0", 0, EXECUTION_ERROR,
       GRAY_MESSAGE},
      // Headless: the dialog cannot open, and the plug-in must say so rather
      // than let GTK end the process.
      {"interactive-without-display", 6, 0, "layer", "0.5 30 0", 0, EXECUTION_ERROR,
       "Color temperature needs a display for its dialog; run it non-interactively instead."},
      // Pixels locked ("Lock pixels"), on the layer or on a group above it:
      // refused in GIMP's words in every run mode, the interactive one
      // before it looks for a display. GIMP would refuse the shadow's merge
      // and leave the layer as it was, but the run would report success.
      {"locked-layer", 6, 1, "(locked layer)", "0.5 30 0", 0, EXECUTION_ERROR, LOCKED, true},
      {"locked-last-values", 6, 2, "(locked layer)", "0.5 30 0", 0, EXECUTION_ERROR, LOCKED, true},
      {"locked-interactive", 6, 0, "(locked layer)", "0.5 30 0", 0, EXECUTION_ERROR, LOCKED, true},
      {"in-locked-group", 6, 1, "(in-locked-group image layer)", "0.5 30 0", 0, EXECUTION_ERROR,
       LOCKED, true},
      // What is no layer is refused as that, locked or not.
      {"locked-channel", 6, 1, "(locked (new-channel image))", "0.5 30 0", 0, EXECUTION_ERROR,
       CHANNEL_MESSAGE},
      {"mask-of-locked-layer", 6, 1, "(mask-of-locked layer)", "0.5 30 0", 0, EXECUTION_ERROR,
       MASK_MESSAGE},
  };
  return list;
}

// Builders of drawables the procedure must refuse. Each returns the target.
const char DRAWABLE_BUILDERS[] = R"SCHEME(
(define (gray-layer image)
  (let* ((gray (car (gimp-image-new 5 4 GRAY)))
         (l (car (gimp-layer-new gray 5 4 GRAY-IMAGE "gray" 100 LAYER-MODE-NORMAL))))
    (gimp-image-insert-layer gray l 0 0)
    (gimp-drawable-fill l FILL-WHITE)
    (gimp-image-clean-all gray)
    l))
(define (indexed-layer image layer)
  (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE 16 FALSE FALSE "")
  (gimp-image-clean-all image)
  layer)
(define (new-channel image)
  (let ((c (car (gimp-channel-new image 5 4 "channel" 50 '(10 20 30)))))
    (gimp-image-insert-channel image c 0 0)
    (gimp-image-clean-all image)
    c))
(define (new-mask layer)
  (let ((m (car (gimp-layer-create-mask layer ADD-MASK-WHITE))))
    (gimp-layer-add-mask layer m)
    (gimp-image-clean-all (car (gimp-item-get-image layer)))
    m))
(define (group-around image layer)
  (let ((g (car (gimp-layer-group-new image))))
    (gimp-image-insert-layer image g 0 0)
    (gimp-image-reorder-item image layer g 0)
    (gimp-image-clean-all image)
    g))
(define (locked drawable)
  (gimp-item-set-lock-content drawable TRUE)
  (gimp-image-clean-all (car (gimp-item-get-image drawable)))
  drawable)
(define (in-locked-group image layer)
  (locked (group-around image layer))
  layer)
(define (mask-of-locked layer)
  (let ((m (new-mask layer)))
    (locked layer)
    m))
)SCHEME";

std::string refusal_case(const Refusal& r) {
  // The drawable whose pixels are compared: the target itself, or the fixture
  // layer when the target names no drawable at all.
  const std::string watched = r.target == "99999" ? "layer" : "target";
  std::ostringstream c;
  c << "(catch (emit \"case-error\" \"" << r.name << "\")\n (let* ((made " << make_layer(SMALL_RGB)
    << ") (image (car made)) (layer (cadr made)) (target " << r.target << ") (watched " << watched
    << "))\n  (emit-pixels \"before-" << r.name
    << "\" watched)\n  (let ((answer (quorvant-test-call "
    << "RUN-NONINTERACTIVE " << r.argument_count << " " << r.run_mode << " image target "
    << r.settings << " " << r.nan << ")))\n   (emit \"status-" << r.name << "\" (car answer))\n"
    << "   (emit \"message-" << r.name << "\" (cadr answer)))\n  (emit-pixels \"after-" << r.name
    << "\" watched)\n  (emit-pixels \"layer-" << r.name << "\" layer)\n";
  if (r.about_target)
    c << "  (emit \"item-" << r.name << "\" target (car (gimp-item-get-name target)))\n";
  c << "  (emit \"dirty-" << r.name
    << "\" (car (gimp-image-is-dirty (car (gimp-item-get-image watched)))))))\n";
  return c.str();
}

// The finders. A 12 x 9 layer of greys from 90 to 160, each column cast by
// the model at its own temperature and each row at its own angle, so that
// every square has a cast of its own; with a white and a black pixel the
// sample must leave out.
constexpr int CAST_WIDTH = 12, CAST_HEIGHT = 9;
unsigned char cast_level(int level, double temperature, int angle, int channel) {
  const unsigned char grey[3] = {static_cast<unsigned char>(level),
                                 static_cast<unsigned char>(level),
                                 static_cast<unsigned char>(level)};
  unsigned char cast[3];
  transform_pixel(grey, cast, make_chroma_shift(angle), temperature, 0);
  return cast[channel];
}
Fixture cast_greys() {
  Fixture f{CAST_WIDTH, CAST_HEIGHT, 3, {}};
  for (int row = 0; row < CAST_HEIGHT; ++row)
    for (int column = 0; column < CAST_WIDTH; ++column)
      for (int c = 0; c < 3; ++c)
        f.bytes.push_back(
            cast_level(90 + 10 * ((column + 2 * row) % 8), 0.1 * (column - 5), 20 + 7 * row, c));
  for (int c = 0; c < 3; ++c) f.bytes[c] = 255, f.bytes[(CAST_WIDTH + 2) * 3 + c] = 0;
  return f;
}
const Fixture CAST_GREYS = cast_greys();
// A green cast: off every direction the angles offer.
const Fixture GREEN_PATCH = {5, 4, 3, [] {
                               std::vector<unsigned char> b;
                               for (int i = 0; i < 5 * 4; ++i) b.insert(b.end(), {100, 130, 100});
                               return b;
                             }()};
const Fixture WHITE_PATCH = {4, 3, 3, std::vector<unsigned char>(4 * 3 * 3, 255)};

struct NeutralPoint {
  std::string name;
  int x, y, radius;
};
// Inside, at a corner (the square cut to the layer, the white and black
// pixels in it), the whole layer, one pixel.
const std::vector<NeutralPoint> NEUTRAL_POINTS = {{"neutral-middle", 5, 4, 3},
                                                  {"neutral-corner", 1, 1, 3},
                                                  {"neutral-whole", 6, 4, 50},
                                                  {"neutral-one-pixel", 7, 2, 0}};

// Auto on a layer of one grey lit by a warm light, and over a selection of
// greys lit by a cool one in a red layer: reading outside the selection
// bounds would find red. Larger than 256 x 256, so the estimate takes every
// other row, across several tile rows. The greys are as a camera balanced
// for daylight records them (lit_greys.h).
constexpr double WARM_LIGHT = 4500;
constexpr double COOL_LIGHT = 9000;
constexpr int SELECTION_LEVELS[] = {80, 128, 170};

const Fixture LIT_GREY = {6, 5, 3, [] {
                            std::vector<unsigned char> b;
                            const lit_greys::Rgb8 lit = lit_greys::lit_grey(128, WARM_LIGHT);
                            for (int i = 0; i < 6 * 5; ++i)
                              b.insert(b.end(), lit.begin(), lit.end());
                            return b;
                          }()};

struct FinderRefusal {
  std::string name;
  std::string call;      // a Scheme call over image and layer (the cast greys)
  std::string expected;  // words the error carries; empty: the bare calling error
};
const char OUTSIDE[] = "The neutral point lies outside the drawable.";
const std::vector<FinderRefusal>& finder_refusals() {
  static const std::vector<FinderRefusal> list = {
      {"neutral-outside-right",
       "(quorvant-temperature-neutral RUN-NONINTERACTIVE image layer 12 4 3)", OUTSIDE},
      {"neutral-outside-below",
       "(quorvant-temperature-neutral RUN-NONINTERACTIVE image layer 3 9 3)", OUTSIDE},
      {"neutral-outside-left",
       "(quorvant-temperature-neutral RUN-NONINTERACTIVE image layer -1 0 3)", OUTSIDE},
      {"neutral-radius-above",
       "(quorvant-temperature-neutral RUN-NONINTERACTIVE image layer 5 4 51)", ""},
      {"neutral-radius-below",
       "(quorvant-temperature-neutral RUN-NONINTERACTIVE image layer 5 4 -1)", ""},
      {"neutral-gray",
       "(quorvant-temperature-neutral RUN-NONINTERACTIVE image (gray-layer image) 1 1 3)",
       GRAY_MESSAGE},
      {"auto-gray", "(quorvant-temperature-auto RUN-NONINTERACTIVE image (gray-layer image))",
       GRAY_MESSAGE},
      {"neutral-channel",
       "(quorvant-temperature-neutral RUN-NONINTERACTIVE image (new-channel image) 1 1 3)",
       "Color temperature works on layers; the selected drawable is a channel."},
      {"auto-mask", "(quorvant-temperature-auto RUN-NONINTERACTIVE image (new-mask layer))",
       "Color temperature works on layers; the selected drawable is a layer mask."},
      {"auto-group",
       "(quorvant-temperature-auto RUN-NONINTERACTIVE image (group-around image layer))",
       "Color temperature works on single layers; the selected layer is a layer group."},
      {"neutral-indexed",
       "(quorvant-temperature-neutral RUN-NONINTERACTIVE image (indexed-layer image layer) 1 1 3)",
       "Color temperature works on RGB layers; the selected layer is indexed."},
      {"auto-missing-drawable", "(quorvant-temperature-auto RUN-NONINTERACTIVE image 99999)",
       "Procedure 'quorvant-temperature-auto' has been called with"},
  };
  return list;
}

// Emits `key` and the finder's four values, or "raised" and the error's text.
const char FINDER_HELPERS[] = R"SCHEME(
(define qt-finder-error "")
(define (emit-found key thunk)
  (set! qt-finder-error "")
  (set! *error-hook* (lambda x (set! qt-finder-error (car x)) (apply throw x)))
  (let ((answer (catch "raised" (thunk))))
    (set! *error-hook* throw)
    (if (equal? answer "raised")
        (emit key "raised" qt-finder-error)
        (apply emit key "found" answer))))
)SCHEME";

std::string finder_script() {
  std::ostringstream s;
  s << FINDER_HELPERS;
  s << "(emit \"info-neutral\" (gimp-procedural-db-proc-info \"quorvant-temperature-neutral\"))\n"
    << "(emit \"info-auto\" (gimp-procedural-db-proc-info \"quorvant-temperature-auto\"))\n"
    << "(let loop ((i 0)) (if (< i 4) (begin (emit \"finder-value\" "
       "(gimp-procedural-db-proc-val \"quorvant-temperature-auto\" i)) (loop (+ i 1)))))\n"
    << "(let loop ((i 3)) (if (< i 6) (begin (emit \"neutral-arg\" "
       "(gimp-procedural-db-proc-arg \"quorvant-temperature-neutral\" i)) (loop (+ i 1)))))\n";
  s << "(let* ((made " << make_layer(CAST_GREYS) << ") (image (car made)) (layer (cadr made)))\n";
  for (const NeutralPoint& p : NEUTRAL_POINTS)
    s << "  (emit-found \"" << p.name << "\" (lambda () (quorvant-temperature-neutral "
      << "RUN-NONINTERACTIVE image layer " << p.x << " " << p.y << " " << p.radius << ")))\n";
  s << "  (emit \"finders-dirty\" (car (gimp-image-is-dirty image)))\n"
    << "  (emit-pixels \"finders-after\" layer)\n"
    << "  (gimp-image-delete image))\n";
  // The finders only read: a layer whose pixels are locked, on its own or
  // by its group, answers as any other.
  s << "(let* ((made " << make_layer(CAST_GREYS) << ") (image (car made)) (layer (cadr made)))\n"
    << "  (gimp-item-set-lock-content layer TRUE)\n"
    << "  (emit-found \"neutral-locked\" (lambda () (quorvant-temperature-neutral "
       "RUN-NONINTERACTIVE image layer 5 4 3)))\n"
    << "  (gimp-item-set-lock-content layer FALSE)\n"
    << "  (gimp-item-set-lock-content (group-around image layer) TRUE)\n"
    << "  (emit-found \"neutral-in-locked-group\" (lambda () (quorvant-temperature-neutral "
       "RUN-NONINTERACTIVE image layer 5 4 3)))\n"
    << "  (gimp-image-delete image))\n";
  s << "(let* ((made " << make_layer(LIT_GREY) << ") (image (car made)) (layer (cadr made)))\n"
    << "  (gimp-item-set-lock-content layer TRUE)\n"
    << "  (emit-found \"auto-locked\" (lambda () (quorvant-temperature-auto "
       "RUN-NONINTERACTIVE image layer)))\n"
    << "  (gimp-image-delete image))\n";
  s << "(let* ((made " << make_layer(GREEN_PATCH) << ") (image (car made)) (layer (cadr made)))\n"
    << "  (emit-found \"neutral-green\" (lambda () (quorvant-temperature-neutral "
       "RUN-NONINTERACTIVE image layer 2 2 3)))\n"
    << "  (gimp-image-delete image))\n";
  s << "(let* ((made " << make_layer(WHITE_PATCH) << ") (image (car made)) (layer (cadr made)))\n"
    << "  (emit-found \"neutral-clipped\" (lambda () (quorvant-temperature-neutral "
       "RUN-NONINTERACTIVE image layer 1 1 3)))\n"
    << "  (emit \"clipped-dirty\" (car (gimp-image-is-dirty image)))\n"
    << "  (gimp-image-delete image))\n";
  // A selection beside the layer, on a larger canvas: nothing to estimate.
  s << "(let* ((made " << make_layer(LIT_GREY) << ") (image (car made)) (layer (cadr made)))\n"
    << "  (gimp-image-resize image 60 60 0 0)\n"
    << "  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 40 40 10 10)\n"
    << "  (emit-found \"auto-selection-misses\" (lambda () (quorvant-temperature-auto "
       "RUN-NONINTERACTIVE image layer)))\n"
    << "  (gimp-image-delete image))\n";
  s << "(let* ((made " << make_layer(LIT_GREY) << ") (image (car made)) (layer (cadr made)))\n"
    << "  (emit-found \"auto-lit-grey\" (lambda () (quorvant-temperature-auto "
       "RUN-NONINTERACTIVE image layer)))\n"
    << "  (gimp-image-delete image))\n";
  // Auto over a selection: stripes of three cast greys in a red layer.
  s << "(let* ((image (car (gimp-image-new 420 330 RGB)))\n"
    << "       (layer (car (gimp-layer-new image 420 330 RGB-IMAGE \"auto\" 100 "
       "LAYER-MODE-NORMAL))))\n"
    << "  (gimp-image-insert-layer image layer 0 0)\n"
    << "  (gimp-context-set-foreground '(220 40 40))\n"
    << "  (gimp-drawable-fill layer FILL-FOREGROUND)\n";
  for (int i = 0; i < 3; ++i) {
    const lit_greys::Rgb8 lit = lit_greys::lit_grey(SELECTION_LEVELS[i], COOL_LIGHT);
    s << "  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE " << 50 + 100 * i
      << " 40 100 240)\n  (gimp-context-set-foreground '(" << int(lit[0]) << " " << int(lit[1])
      << " " << int(lit[2]) << "))\n  (gimp-edit-fill layer FILL-FOREGROUND)\n";
  }
  s << "  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 50 40 300 240)\n"
    << "  (gimp-image-clean-all image)\n"
    << "  (emit-found \"auto-selection\" (lambda () (quorvant-temperature-auto "
       "RUN-NONINTERACTIVE image layer)))\n"
    << "  (emit \"auto-dirty\" (car (gimp-image-is-dirty image)))\n"
    << "  (gimp-image-delete image))\n";
  for (const FinderRefusal& r : finder_refusals())
    s << "(let* ((made " << make_layer(CAST_GREYS)
      << ") (image (car made)) (layer (cadr made)))\n  (emit-found \"" << r.name << "\" (lambda () "
      << r.call << "))\n  (emit \"dirty-" << r.name
      << "\" (car (gimp-image-is-dirty image)))\n  (emit-pixels \"after-" << r.name
      << "\" layer)\n  (gimp-image-delete image))\n";
  return s.str();
}

std::string build_script(const std::string& profile) {
  std::string s = DRAWABLE_BUILDERS;
  s += R"SCHEME(
(emit "info" (gimp-procedural-db-proc-info "quorvant-temperature"))
(let loop ((i 0))
  (if (< i 6)
      (begin (emit "arg" (gimp-procedural-db-proc-arg "quorvant-temperature" i)) (loop (+ i 1)))))
(emit "plugin" (gimp-plugins-query "Color temperature"))
)SCHEME";
  // Last values before any block exists: the built-in defaults.
  s += run_case("last-values-without-block", RGB_FIXTURE,
                "(quorvant-temperature RUN-WITH-LAST-VALS image layer 0.9 80 40)");
  s += run_case("rgb", RGB_FIXTURE, noninteractive(RGB_SETTINGS));
  s += run_case("rgba", RGBA_FIXTURE, noninteractive(RGBA_SETTINGS));
  // The adjustment keeps alpha: a lock of it changes nothing.
  s += run_case("alpha-locked", RGBA_FIXTURE,
                "(gimp-layer-set-lock-alpha layer TRUE)\n  " + noninteractive(RGBA_SETTINGS));
  s +=
      run_case("upper-bound", SMALL_RGB,
               "(emit \"status-upper-bound\" (car (quorvant-test-call RUN-NONINTERACTIVE 6 1 image "
               "layer 1.0 30 0 0)))");
  s +=
      run_case("lower-bound", SMALL_RGB,
               "(emit \"status-lower-bound\" (car (quorvant-test-call RUN-NONINTERACTIVE 6 1 image "
               "layer -1.0 30 0 0)))");
  s += run_case("selection", RGB_FIXTURE,
                "(gimp-image-select-rectangle image CHANNEL-OP-REPLACE 5 7 10 10)\n  " +
                    noninteractive(SELECTION_SETTINGS));
  // A selection beside the layer, on a larger canvas: nothing to adjust.
  s += run_case("selection-misses", RGB_FIXTURE,
                "(gimp-image-resize image 60 60 0 0)\n  "
                "(gimp-image-select-rectangle image CHANNEL-OP-REPLACE 40 40 10 10)\n  " +
                    noninteractive(SELECTION_SETTINGS));
  for (const Refusal& r : refusals()) s += refusal_case(r);

  // Taller than several tile rows, with a selection that starts and ends
  // inside a tile row: the render works in bands of whole tile rows.
  s += "(let* ((image (car (gimp-image-new 37 150 RGB)))\n"
       "       (layer (car (gimp-layer-new image 37 150 RGB-IMAGE \"tall\" 100 "
       "LAYER-MODE-NORMAL)))\n"
       "       (before (string-append qt-dir \"/tall-before.raw\"))\n"
       "       (after (string-append qt-dir \"/tall-after.raw\")))\n"
       "  (gimp-image-insert-layer image layer 0 0)\n"
       "  (plug-in-plasma RUN-NONINTERACTIVE image layer 11 4.0)\n"
       "  (file-raw-save RUN-NONINTERACTIVE image layer before before)\n"
       "  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 3 50 30 90)\n"
       "  " +
       noninteractive(TALL_SETTINGS) +
       "\n"
       "  (file-raw-save RUN-NONINTERACTIVE image layer after after)\n"
       "  (gimp-image-delete image))\n";

  // Remembered settings: blocks of the wrong size or with settings out of
  // range are ignored, a proper one is used, non-interactive runs store nothing.
  s += set_block({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  s += run_case("last-values-short-block", SMALL_RGB,
                "(quorvant-temperature RUN-WITH-LAST-VALS image layer 0.9 80 40)");
  std::vector<unsigned char> long_block = stored_block(SEEDED);
  long_block.resize(24, 0);
  s += set_block(long_block);
  s += run_case("last-values-long-block", SMALL_RGB,
                "(quorvant-temperature RUN-WITH-LAST-VALS image layer 0.9 80 40)");
  s += set_block(stored_block(OUT_OF_RANGE_BLOCK));
  s += run_case("last-values-out-of-range-block", SMALL_RGB,
                "(quorvant-temperature RUN-WITH-LAST-VALS image layer 0.9 80 40)");
  s += set_block(stored_block(SEEDED));
  s += run_case("last-values-seeded", RGB_FIXTURE,
                "(quorvant-temperature RUN-WITH-LAST-VALS image layer 0.9 80 40)");
  s += run_case("noninteractive-after-seed", SMALL_RGB, noninteractive(RGB_SETTINGS));
  s += run_case("last-values-after-noninteractive", RGB_FIXTURE,
                "(quorvant-temperature RUN-WITH-LAST-VALS image layer 0.9 80 40)");
  s += "(emit \"stored\" (cadr (gimp-procedural-db-get-data \"quorvant-temperature\")))\n";

  // An interactive call from plain Script-Fu without a display: Script-Fu
  // raises the refusal as an error whose text carries the plug-in's message.
  // The error hook is wrapped to keep that text; catch itself drops it.
  s += "(define qt-error-text \"\")\n"
       "(set! *error-hook* (lambda x (set! qt-error-text (car x)) (apply throw x)))\n";
  s += run_case("interactive-headless", SMALL_RGB,
                "(emit \"answer-interactive-headless\" (catch \"raised\" "
                "(quorvant-temperature RUN-INTERACTIVE image layer 0.5 30 0) \"returned\"))\n"
                "  (emit \"message-interactive-headless\" qt-error-text)\n"
                "  (emit \"dirty-interactive-headless\" (car (gimp-image-is-dirty image)))");
  s += "(set! *error-hook* throw)\n";
  s += finder_script();
  s += high_precision_script(profile);
  s += light_script();
  s += auto_declined_script();
  return s;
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

}  // namespace

ScriptedSession& scripted_session() {
  static ScriptedSession started = [] {
    // Headless means no display at all: with DISPLAY set, the plug-in GIMP
    // starts would find one and open its dialog.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ScriptedSession session;
    session.profile = make_temp_dir("quorvant-gimp");
    session.result = run_gimp_batch(build_script(session.profile), session.profile);
    return session;
  }();
  return started;
}

namespace {

class ScriptedRuns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session = &scripted_session().result;
    profile = scripted_session().profile;
  }

  void SetUp() override {
    ASSERT_TRUE(session->finished) << "GIMP exit " << session->exit_status << "\n"
                                   << session->errors;
    EXPECT_EQ(session->emitted.count("case-error"), 0u)
        << "cases that failed in Script-Fu: " << session->emitted["case-error"][0] << "\n"
        << session->errors;
  }

  static std::string one(const std::string& key) { return first_emitted(session->emitted, key); }
  static std::vector<unsigned char> pixels(const std::string& key) { return parse_bytes(one(key)); }

  static GimpBatchResult* session;
  static std::string profile;
};

GimpBatchResult* ScriptedRuns::session = nullptr;
std::string ScriptedRuns::profile;

TEST_F(ScriptedRuns, RegistersTheProcedureAsDocumented) {
  EXPECT_EQ(one("info"),
            "(Color temperature Color temperature. Quorvant Temperature developers (contact: the "
            "project's issue tracker) Quorvant Temperature developers 2011 1 6 0)");
  const std::vector<std::string> expected_args = {
      "(0 run-mode The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1) })",
      "(13 image (unused))",
      "(16 drawable Drawable to draw on)",
      "(3 temperature Color temperature [-1 ..1])",
      "(0 angle YUV angle [1 .. 89])",
      "(0 exposure Exposure compensation [-50 .. 50])",
  };
  EXPECT_EQ(session->emitted["arg"], expected_args);
  const std::string plugin = one("plugin");
  EXPECT_NE(plugin.find("(<Image>/Colors/Color temperature...)"), std::string::npos) << plugin;
  EXPECT_NE(plugin.find("(RGB*)"), std::string::npos) << plugin;
}

TEST_F(ScriptedRuns, NonInteractiveRunAdjustsEveryPixel) {
  EXPECT_EQ(pixels("rgb"), expected_bytes(RGB_FIXTURE, RGB_SETTINGS));
  // RGBA: alpha untouched, transparent pixels' colours adjusted like the rest.
  EXPECT_EQ(pixels("rgba"), expected_bytes(RGBA_FIXTURE, RGBA_SETTINGS));
}

TEST_F(ScriptedRuns, TemperatureBoundsAreAccepted) {
  EXPECT_EQ(one("status-upper-bound"), std::to_string(SUCCESS));
  EXPECT_EQ(pixels("upper-bound"), expected_bytes(SMALL_RGB, {1.0, 30, 0}));
  EXPECT_EQ(one("status-lower-bound"), std::to_string(SUCCESS));
  EXPECT_EQ(pixels("lower-bound"), expected_bytes(SMALL_RGB, {-1.0, 30, 0}));
}

TEST_F(ScriptedRuns, RefusalsLeaveTheImageUntouched) {
  for (const Refusal& r : refusals()) {
    EXPECT_EQ(one("status-" + r.name), std::to_string(r.expected_status)) << r.name;
    const std::string message = one("message-" + r.name);
    if (r.about_target)
      EXPECT_EQ(message, about_item(r.expected_message, one("item-" + r.name))) << r.name;
    else if (r.expected_message.empty())
      EXPECT_EQ(message, "") << r.name;
    else
      EXPECT_EQ(message.rfind(r.expected_message, 0), 0u) << r.name << ": " << message;
    EXPECT_EQ(one("after-" + r.name), one("before-" + r.name)) << r.name;
    EXPECT_NE(one("before-" + r.name), "<missing>") << r.name;
    EXPECT_EQ(one("dirty-" + r.name), "0") << r.name << ": an undo step was added";
    if (r.target == "layer") {
      EXPECT_EQ(pixels("layer-" + r.name), SMALL_RGB.bytes) << r.name;
    }
  }
}

TEST_F(ScriptedRuns, InteractiveRunWithoutDisplayIsRefusedWithAMessage) {
  EXPECT_EQ(one("answer-interactive-headless"), "raised");
  const std::string message = one("message-interactive-headless");
  EXPECT_NE(message.find("quorvant-temperature"), std::string::npos) << message;
  // Script-Fu adds the plug-in's own words after "failed: " when it gave any.
  const size_t words_at = message.find("failed: ");
  ASSERT_NE(words_at, std::string::npos) << message;
  EXPECT_NE(message.find("display", words_at), std::string::npos) << message;
  EXPECT_EQ(pixels("interactive-headless"), SMALL_RGB.bytes);
  EXPECT_EQ(one("dirty-interactive-headless"), "0");
  EXPECT_EQ(session->errors.find("crashed"), std::string::npos) << session->errors;
}

TEST_F(ScriptedRuns, SelectionBoundsAloneAreProcessed) {
  EXPECT_EQ(pixels("selection"), expected_bytes(RGB_FIXTURE, SELECTION_SETTINGS, 5, 7, 10, 10));
  const std::string block =
      "\nL315: **** Begin of temperature: **** \nL326: Channels: 3\nL327: x:5, y:7\n"
      "L328: w:10, h:10\nL368: **** End of temperature **** \n";
  EXPECT_NE(session->output.find(block), std::string::npos) << session->output;
}

// Nothing to merge: GIMP 2.10 warns (a critical that G_DEBUG=fatal-criticals
// turns into an abort) when a shadow nobody wrote is merged.
TEST_F(ScriptedRuns, ASelectionThatMissesTheLayerChangesNothingAndMergesNothing) {
  EXPECT_EQ(pixels("selection-misses"), RGB_FIXTURE.bytes);
  EXPECT_EQ(session->errors.find("gimp_drawable_merge_shadow"), std::string::npos)
      << session->errors;
}

TEST_F(ScriptedRuns, TallSelectionIsProcessedInBandsWithOneTrace) {
  const std::string before = read_file(profile + "/tall-before.raw");
  ASSERT_EQ(before.size(), 37u * 150 * 3);
  const Fixture fixture{37, 150, 3, std::vector<unsigned char>(before.begin(), before.end())};
  const std::string after = read_file(profile + "/tall-after.raw");
  EXPECT_EQ(std::vector<unsigned char>(after.begin(), after.end()),
            expected_bytes(fixture, TALL_SETTINGS, 3, 50, 30, 90));
  const std::string block =
      "\nL315: **** Begin of temperature: **** \nL326: Channels: 3\nL327: x:3, y:50\n"
      "L328: w:30, h:90\nL368: **** End of temperature **** \n";
  EXPECT_NE(session->output.find(block), std::string::npos) << session->output;
}

TEST_F(ScriptedRuns, WithoutSelectionTheWholeDrawableIsTraced) {
  EXPECT_NE(session->output.find("L326: Channels: 4\nL327: x:0, y:0\nL328: w:19, h:13\n"),
            std::string::npos);
  EXPECT_NE(session->output.find("L326: Channels: 3\nL327: x:0, y:0\nL328: w:23, h:17\n"),
            std::string::npos);
}

TEST_F(ScriptedRuns, EveryRenderTracesOneBlockAndRefusalsNone) {
  size_t blocks = 0;
  for (size_t at = 0; (at = session->output.find("\nL315: ", at)) != std::string::npos; ++at)
    ++blocks;
  // 15 renders: six last-values runs, rgb, rgba, the alpha-locked one, the
  // two bounds, the selection, the one that misses the layer, the tall
  // selection and one more non-interactive run; then those of the images
  // above 8 bits and of the lit charts; none for the refusals.
  EXPECT_EQ(blocks, 15u + high_precision_renders() + light_renders()) << session->output;
}

TEST_F(ScriptedRuns, LastValuesUseTheRememberedBlockOrTheDefaults) {
  EXPECT_EQ(pixels("last-values-without-block"), expected_bytes(RGB_FIXTURE, DEFAULT_VALS));
  EXPECT_EQ(pixels("last-values-short-block"), expected_bytes(SMALL_RGB, DEFAULT_VALS));
  EXPECT_EQ(pixels("last-values-long-block"), expected_bytes(SMALL_RGB, DEFAULT_VALS));
  EXPECT_EQ(pixels("last-values-out-of-range-block"), expected_bytes(SMALL_RGB, DEFAULT_VALS));
  EXPECT_EQ(pixels("last-values-seeded"), expected_bytes(RGB_FIXTURE, SEEDED));
}

TEST_F(ScriptedRuns, NonInteractiveRunStoresNothing) {
  EXPECT_EQ(pixels("noninteractive-after-seed"), expected_bytes(SMALL_RGB, RGB_SETTINGS));
  EXPECT_EQ(pixels("last-values-after-noninteractive"), expected_bytes(RGB_FIXTURE, SEEDED));
  std::string stored = one("stored");
  stored.erase(0, stored.find('(') + 1);  // "#(b0 b1 ...)"
  EXPECT_EQ(parse_bytes(stored), stored_block(SEEDED));
}

// What a finder emitted: "found" and its four values, or "raised" and the
// error's text.
struct Answer {
  std::string outcome;
  double temperature = 0, remaining_u = 0, remaining_v = 0;
  int angle = 0;
  std::string error;
};
Answer answer_of(const std::string& line) {
  Answer a;
  std::istringstream in(line);
  in >> a.outcome;
  if (a.outcome == "found")
    in >> a.temperature >> a.angle >> a.remaining_u >> a.remaining_v;
  else
    std::getline(in, a.error);
  return a;
}

TEST_F(ScriptedRuns, RegistersTheFindersWithTheirArgumentsAndValues) {
  // Blurb, help and attribution, then: a plug-in, 6 (3) arguments, 4 values.
  EXPECT_NE(one("info-neutral").find(" 1 6 4)"), std::string::npos) << one("info-neutral");
  EXPECT_EQ(one("info-neutral")
                .rfind("(The temperature and angle that make the pixels around a "
                       "point grey ",
                       0),
            0u)
      << one("info-neutral");
  EXPECT_NE(one("info-auto").find(" 1 3 4)"), std::string::npos) << one("info-auto");
  const std::vector<std::string> values = session->emitted["finder-value"];
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0].rfind("(3 temperature ", 0), 0u) << values[0];
  EXPECT_EQ(values[1].rfind("(0 angle ", 0), 0u) << values[1];
  EXPECT_EQ(values[2].rfind("(3 remaining-u ", 0), 0u) << values[2];
  EXPECT_EQ(values[3].rfind("(3 remaining-v ", 0), 0u) << values[3];
  const std::vector<std::string> arguments = session->emitted["neutral-arg"];
  ASSERT_EQ(arguments.size(), 3u);
  EXPECT_EQ(arguments[0].rfind("(0 x ", 0), 0u) << arguments[0];
  EXPECT_EQ(arguments[1].rfind("(0 y ", 0), 0u) << arguments[1];
  EXPECT_EQ(arguments[2].rfind("(0 radius ", 0), 0u) << arguments[2];
}

// Each point's expected setting is searched over the whole grid from the
// mean the test takes of the fixture's bytes itself.
TEST_F(ScriptedRuns, NeutralReturnsTheSettingThatMakesThePointGrey) {
  for (const NeutralPoint& p : NEUTRAL_POINTS) {
    SCOPED_TRACE(p.name);
    const ExpectedCast cast =
        mean_cast(CAST_GREYS.bytes, CAST_WIDTH, CAST_HEIGHT, 3, p.x, p.y, p.radius);
    ASSERT_GT(cast.pixels, 0);
    const ExpectedSetting want = brute_force_setting(cast.u, cast.v, ANGLE_DEFAULT);
    const Answer got = answer_of(one(p.name));
    ASSERT_EQ(got.outcome, "found") << got.error;
    EXPECT_NEAR(got.temperature, want.temperature(), 1e-9);
    EXPECT_EQ(got.angle, want.angle);
    EXPECT_NEAR(got.remaining_u, want.remaining_u, 1e-4);
    EXPECT_NEAR(got.remaining_v, want.remaining_v, 1e-4);
  }
  // The corner's square is cut to the layer and leaves the clipped pixels
  // out; the squares differ.
  EXPECT_EQ(mean_cast(CAST_GREYS.bytes, CAST_WIDTH, CAST_HEIGHT, 3, 1, 1, 3).pixels, 5 * 5 - 2);
  std::set<std::string> answers;
  for (const NeutralPoint& p : NEUTRAL_POINTS) answers.insert(one(p.name));
  EXPECT_EQ(answers.size(), NEUTRAL_POINTS.size());
}

TEST_F(ScriptedRuns, NeutralOnAGreenPatchReturnsWhatTheAnglesCannotRemove) {
  const ExpectedCast cast = mean_cast(GREEN_PATCH.bytes, 5, 4, 3, 2, 2, 3);
  const ExpectedSetting want = brute_force_setting(cast.u, cast.v, ANGLE_DEFAULT);
  const Answer got = answer_of(one("neutral-green"));
  ASSERT_EQ(got.outcome, "found") << got.error;
  EXPECT_NEAR(got.temperature, want.temperature(), 1e-9);
  EXPECT_EQ(got.angle, want.angle);
  EXPECT_NEAR(got.remaining_u, want.remaining_u, 1e-4);
  EXPECT_NEAR(got.remaining_v, want.remaining_v, 1e-4);
  EXPECT_GT(std::hypot(got.remaining_u, got.remaining_v), 5);
}

// A layer of one colour estimates to that colour's cast, which the test
// takes from the bytes; the selection's three greys to about their mean
// (they are as many), whose setting is searched over the whole grid.
TEST_F(ScriptedRuns, AutoRemovesTheCastOfALightFromTheSelectionBounds) {
  const ExpectedCast one_grey = mean_cast(LIT_GREY.bytes, 6, 5, 3, 2, 2, 50);
  const ExpectedSetting grey_want = brute_force_setting(one_grey.u, one_grey.v, ANGLE_DEFAULT);
  const Answer grey = answer_of(one("auto-lit-grey"));
  ASSERT_EQ(grey.outcome, "found") << grey.error;
  EXPECT_NEAR(grey.temperature, grey_want.temperature(), 1e-9);
  EXPECT_EQ(grey.angle, grey_want.angle);
  EXPECT_NEAR(grey.remaining_u, grey_want.remaining_u, 1e-4);
  EXPECT_NEAR(grey.remaining_v, grey_want.remaining_v, 1e-4);

  double u = 0, v = 0;
  for (int level : SELECTION_LEVELS) {
    const light_reference::Cast cast = lit_greys::cast_of(lit_greys::lit_grey(level, COOL_LIGHT));
    u += cast.u / std::size(SELECTION_LEVELS), v += cast.v / std::size(SELECTION_LEVELS);
  }
  const ExpectedSetting want = brute_force_setting(u, v, ANGLE_DEFAULT);
  const Answer got = answer_of(one("auto-selection"));
  ASSERT_EQ(got.outcome, "found") << got.error;
  EXPECT_NEAR(got.temperature, want.temperature(), 0.0100001);
  EXPECT_NEAR(got.angle, want.angle, 1);
  EXPECT_LT(std::hypot(got.remaining_u, got.remaining_v), 0.5);
  EXPECT_EQ(one("auto-dirty"), "0");
}

// No pixel of the layer is selected: nothing to remove, and nothing to
// decline either.
TEST_F(ScriptedRuns, AutoOverASelectionBesideTheLayerChangesNothing) {
  const Answer got = answer_of(one("auto-selection-misses"));
  ASSERT_EQ(got.outcome, "found") << got.error;
  EXPECT_EQ(got.temperature, 0);
  EXPECT_EQ(got.angle, ANGLE_DEFAULT);
  EXPECT_EQ(got.remaining_u, 0);
  EXPECT_EQ(got.remaining_v, 0);
}

TEST_F(ScriptedRuns, LocksOfAlphaAndTheFindersReadsAreNoObstacle) {
  EXPECT_EQ(pixels("alpha-locked"), expected_bytes(RGBA_FIXTURE, RGBA_SETTINGS));
  for (const char* key : {"neutral-locked", "neutral-in-locked-group"}) {
    EXPECT_EQ(answer_of(one(key)).outcome, "found") << key << ": " << one(key);
    EXPECT_EQ(one(key), one("neutral-middle")) << key;
  }
  EXPECT_EQ(answer_of(one("auto-locked")).outcome, "found") << one("auto-locked");
  EXPECT_EQ(one("auto-locked"), one("auto-lit-grey"));
}

TEST_F(ScriptedRuns, FindersChangeNothing) {
  EXPECT_EQ(one("finders-dirty"), "0");
  EXPECT_EQ(pixels("finders-after"), CAST_GREYS.bytes);
  EXPECT_EQ(one("clipped-dirty"), "0");
}

TEST_F(ScriptedRuns, FindersRefuseWhatTheyCannotRead) {
  const Answer clipped = answer_of(one("neutral-clipped"));
  EXPECT_EQ(clipped.outcome, "raised");
  EXPECT_NE(clipped.error.find("Every pixel around the neutral point is clipped: there is no "
                               "colour to read there, and nothing was changed."),
            std::string::npos)
      << clipped.error;
  for (const FinderRefusal& r : finder_refusals()) {
    SCOPED_TRACE(r.name);
    const Answer got = answer_of(one(r.name));
    EXPECT_EQ(got.outcome, "raised");
    if (r.expected.empty()) {
      EXPECT_NE(got.error.find("invalid input arguments"), std::string::npos) << got.error;
      EXPECT_EQ(got.error.find("Color temperature"), std::string::npos) << got.error;
    } else {
      EXPECT_NE(got.error.find(r.expected), std::string::npos) << got.error;
    }
    EXPECT_EQ(one("dirty-" + r.name), "0");
    // The indexed case converts the image, and so the layer's bytes, first.
    if (r.name != "neutral-indexed") {
      EXPECT_EQ(pixels("after-" + r.name), CAST_GREYS.bytes);
    }
  }
}

// The same plug-in in a German GIMP, with the catalogue installed beside
// it: the plug-in's own words (the refusals) in German. One more GIMP
// process, for every German check.
const std::vector<Refusal>& german_refusals() {
  static const std::vector<Refusal> list = {
      {"gray-layer", 6, 1, "(gray-layer image)", "0.5 30 0", 0, EXECUTION_ERROR,
       "Farbtemperatur anpassen arbeitet auf RGB-Ebenen; die gewählte Ebene ist in Graustufen. "
       "Wandeln Sie das Bild zuerst in RGB um (Bild > Modus > RGB)."},
      {"channel", 6, 1, "(new-channel image)", "0.5 30 0", 0, EXECUTION_ERROR,
       "Farbtemperatur anpassen arbeitet auf Ebenen; die gewählte Zeichenfläche ist ein Kanal."},
      // GIMP's own words, from its German catalogue gimp20.
      {"locked-layer", 6, 1, "(locked layer)", "0.5 30 0", 0, EXECUTION_ERROR,
       "Objekt »%s« (%d) kann nicht bearbeitet werden, weil der Inhalt gesperrt ist", true},
  };
  return list;
}

std::string german_script() {
  std::string s = DRAWABLE_BUILDERS;
  s += FINDER_HELPERS;
  s += "(emit \"info\" (gimp-procedural-db-proc-info \"quorvant-temperature\"))\n"
       "(emit \"arg\" (gimp-procedural-db-proc-arg \"quorvant-temperature\" 3))\n"
       "(emit \"plugin\" (gimp-plugins-query \"temperatur\"))\n";
  for (const Refusal& r : german_refusals()) s += refusal_case(r);
  s += "(let* ((made " + make_layer(SMALL_RGB) +
       ") (image (car made)) (layer (cadr made)))\n"
       "  (emit-found \"outside\" (lambda () (quorvant-temperature-neutral RUN-NONINTERACTIVE "
       "image layer 99 99 3)))\n"
       "  (gimp-image-delete image))\n";
  return s;
}

class GermanGimp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (!scratch_locales().made) return;
    const ScopedEnvironment german(language_environment("de_DE.UTF-8"));
    profile = make_temp_dir("quorvant-gimp-de");
    session = new GimpBatchResult(run_gimp_batch(german_script(), profile));
  }
  static void TearDownTestSuite() { delete session; }

  void SetUp() override {
    ASSERT_TRUE(scratch_locales().made) << scratch_locales().why;
    ASSERT_TRUE(session->finished) << "GIMP exit " << session->exit_status << "\n"
                                   << session->errors;
    EXPECT_EQ(session->emitted.count("case-error"), 0u) << session->errors;
  }

  static std::string one(const std::string& key) { return first_emitted(session->emitted, key); }

  static GimpBatchResult* session;
  static std::string profile;
};

GimpBatchResult* GermanGimp::session = nullptr;
std::string GermanGimp::profile;

// GIMP 2.10 translates the menu entry and blurbs where it shows them, with
// the domain the plug-in registered; its PDB hands scripts the registered
// English ids, in every language.
TEST_F(GermanGimp, TheDomainIsRegisteredAndScriptsSeeTheEnglishIds) {
  EXPECT_NE(read_file(profile + "/pluginrc")
                .find("(locale-def \"quorvant-temperature\" "
                      "\"${gimp_dir}/plug-ins/quorvant-temperature/locale\")"),
            std::string::npos);
  EXPECT_EQ(one("info").rfind("(Color temperature Color temperature. ", 0), 0u) << one("info");
  EXPECT_EQ(one("arg"), "(3 temperature Color temperature [-1 ..1])");
  EXPECT_EQ(one("plugin").rfind("(1 (<Image>/Colors/Color temperature...) ", 0), 0u)
      << one("plugin");
}

TEST_F(GermanGimp, RefusalsSayWhyInGerman) {
  for (const Refusal& r : german_refusals()) {
    EXPECT_EQ(one("status-" + r.name), std::to_string(r.expected_status)) << r.name;
    EXPECT_EQ(one("message-" + r.name), r.about_target
                                            ? about_item(r.expected_message, one("item-" + r.name))
                                            : r.expected_message)
        << r.name;
    EXPECT_EQ(one("after-" + r.name), one("before-" + r.name)) << r.name;
  }
  const std::vector<std::string> outside = words(one("outside"));
  ASSERT_FALSE(outside.empty()) << one("outside");
  EXPECT_EQ(outside[0], "raised") << one("outside");
  EXPECT_NE(one("outside").find("Der neutrale Punkt liegt außerhalb der Zeichenfläche."),
            std::string::npos)
      << one("outside");
}

}  // namespace
