// SPDX-License-Identifier: GPL-3.0-or-later
// quorvant:temperature in a real headless GIMP 3, scripted as a user's
// script would: merged and appended from Script-Fu, appended and kept
// through an XCF save and reopen at a temperature whose single-precision
// copy would change bytes, inside a selection, on RGBA with transparent
// pixels, on the colour cube converted to 16 bits, and through
// Gimp.DrawableFilter in Python: at every precision GIMP offers
// (tests/support/precision_table.h), and kept on a 16-bit and a float layer
// through an XCF save and reopen. Every 8-bit result against the reference
// transform.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "colour_cube.h"
#include "gegl_run.h"
#include "precision_table.h"
#include "scratch.h"

namespace {

const Babl* format(const char* name) { return babl_format_with_space(name, nullptr); }

// 4096 × 4096 is 16,777,216, which is 2^24, exactly the number of 8-bit RGB triples.
constexpr int kSide = 4096;  // the cube: every colour once
constexpr int kSmall = 256;  // the RGBA fixture
const Fixture PRECISION_PHOTO = make_fixture(128, 96, 3, 12);
// The Python session renders with this fixture and these settings and
// EveryPrecisionIsAdjustedAtItsOwn checks against them, so both sides must keep using the same two
// constants.
const TemperatureVals PRECISION_SETTINGS = {0.3, 30, 6};
// The layers an XCF file keeps the filter on, by GIMP's names.
const char* const XCF_PRECISIONS[] = {"u16-perceptual", "float-linear"};

// Pixels as loaded in the 8-bit format the caller asked for: three bytes each for R'G'B', four for
// R'G'B'A.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
};

// All GIMP work happens once, in SetUpTestSuite: two sessions, one per script language, leave
// pictures and small note files in dir_. The tests only read those files and compare them with the
// cube and RGBA bytes kept in memory, so they can run in any order or alone. Settings are written
// twice, in a script and in its test, and the two must be changed together.
class Gimp3Filter : public ::testing::Test {
 protected:
  // The order matters: the module must be in the GEGL folder and both PNG fixtures on disk before
  // a session starts, because the scripts open them by name. An ASSERT that fails here returns at
  // once and leaves both statuses at -1.
  static void SetUpTestSuite() {
    ASSERT_TRUE(gegl_start());
    dir_ = make_temp_dir("quorvant-gegl-gimp3");
    // The notes folder is made here because the scripts write into it without creating it. The
    // paths are wrapped in single quotes for the shell, so none of them may contain one.
    ASSERT_EQ(std::system(
                  ("mkdir -p '" + dir_ + "/data/gegl-0.4/plug-ins' '" + dir_ + "/profile' '" +
                   dir_ + "/notes' && cp '" QUORVANT_GEGL_MODULE_DIR "/quorvant-temperature.so' '" +
                   dir_ + "/data/gegl-0.4/plug-ins/'")
                      .c_str()),
              0);
    cube_ = cube_colours(1);
    save_png(cube_, format("R'G'B' u8"), kSide, kSide, dir_ + "/cube.png");
    rgba_.resize(size_t(kSmall) * kSmall * 4);
    // A fixed multiplicative pattern, the same on every run: each byte is bits 13 to 20 of the
    // product. The first three bytes come out as 0, 187 and 119.
    for (size_t i = 0; i < rgba_.size(); ++i)
      rgba_[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    // Pixels 0, 3, 6 and so on, 21,846 of the 65,536, get alpha 0 but keep their patterned colour
    // bytes, so a render that drops the colour under transparency shows up.
    for (size_t p = 0; p < rgba_.size() / 4; p += 3) rgba_[p * 4 + 3] = 0;  // fully transparent
    save_png(rgba_, format("R'G'B'A u8"), kSmall, kSmall, dir_ + "/rgba.png");
    // The exit statuses are stored instead of asserted, so that a failed session is reported by a
    // test that can print its log, and the other language still runs.
    script_fu_status_ = run_gimp("plug-in-script-fu-eval", script_fu(), "script-fu.log");
    python_status_ = run_gimp("python-fu-eval", python(), "python.log");
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir_, ignored);
  }

  // One headless GIMP 3 session with its own profile, and the operation
  // where an install puts it (the user's GEGL folder under XDG_DATA_HOME).
  static int run_gimp(const std::string& interpreter, const std::string& body,
                      const std::string& log) {
    // The log name also names the script file, so each session needs a log name of its own.
    const std::string script = dir_ + "/" + log + ".in";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before GIMP reads it.
    std::ofstream(script) << body;
    // The dash after -b makes GIMP take the batch from standard input, which is the script file.
    // Both output streams go to the log that the tests print on failure.
    const std::string command =
        "cd '" + dir_ + "' && HOME='" + dir_ + "' XDG_DATA_HOME='" + dir_ +
        "/data' GIMP3_DIRECTORY='" + dir_ +
        "/profile' " QUORVANT_GIMP3_CONSOLE " -i -n -f -c --quit --batch-interpreter=" +
        interpreter + " -b - < '" + script + "' > '" + dir_ + "/" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code: exit code 1 arrives as 256 on Linux and
    // is unpacked to 1. If no process could be started, the status -1 fails WIFEXITED and stays
    // -1, so it can't pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Each block loads its picture anew, so no adjustment carries over into the next case. In the
  // append case the XCF is saved before the filters are merged, since merging bakes them into the
  // pixels and would leave nothing to reopen. The 16-bit case fetches the layer again after
  // converting, and goes back to 8 bits before the export. The "done" note comes last, as a sign
  // that the session got to the end.
  static std::string script_fu() {
    const std::string d = dir_;
    // The v3 dialect returns a single value bare instead of in a one-element list, so the result
    // of open is the image itself and needs no car.
    return R"SCHEME((script-fu-use-v3)
(define dir ")SCHEME" +
           d + R"SCHEME(")
(define (path name) (string-append dir "/" name))
(define (note key value)
  (call-with-output-file (path (string-append "notes/" key)) (lambda (p) (write value p))))
(define (open name) (gimp-file-load RUN-NONINTERACTIVE (path name)))
(define (layer-of image) (vector-ref (gimp-image-get-layers image) 0))
(define (export image name)
  (file-png-export #:run-mode RUN-NONINTERACTIVE #:image image #:file (path name)
                   #:compression 1 #:save-transparent #t))
(define (adjust how layer t a e)
  (how layer "quorvant:temperature" 0 LAYER-MODE-REPLACE 1.0
       "temperature" t "angle" a "exposure" e))

(let* ((image (open "cube.png")) (layer (layer-of image)))
  (adjust gimp-drawable-merge-new-filter layer 0.37 30 0)
  (note "merge-filters" (vector-length (gimp-drawable-get-filters layer)))
  (export image "merge.png"))

(let* ((image (open "cube.png")) (layer (layer-of image)))
  (adjust gimp-drawable-append-new-filter layer -0.6 30 0)
  (note "append-filters" (vector-length (gimp-drawable-get-filters layer)))
  (gimp-xcf-save RUN-NONINTERACTIVE image (path "append.xcf"))
  (gimp-drawable-merge-filters layer)
  (export image "append.png")
  (gimp-image-delete image))

(let* ((image (open "append.xcf")) (layer (layer-of image)))
  (note "reopened-filters" (vector-length (gimp-drawable-get-filters layer)))
  (gimp-drawable-merge-filters layer)
  (export image "reopened.png"))

(let* ((image (open "cube.png")) (layer (layer-of image)))
  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 1000 333 1500 2001)
  (adjust gimp-drawable-merge-new-filter layer 0.04 30 0)
  (gimp-selection-none image)
  (export image "selection.png"))

(let* ((image (open "rgba.png")) (layer (layer-of image)))
  (adjust gimp-drawable-merge-new-filter layer 0.5 60 -10)
  (export image "rgba-out.png"))

(let* ((image (open "cube.png")) (layer (layer-of image)))
  (gimp-image-convert-precision image PRECISION-U16-NON-LINEAR)
  (adjust gimp-drawable-merge-new-filter (layer-of image) -0.25 75 20)
  (gimp-image-convert-precision image PRECISION-U8-NON-LINEAR)
  (export image "u16.png"))

(note "done" 1)
)SCHEME";
  }

  // The ramp holds 4096 grey pixels rising from 0 to 1, multiplied by 1, 2 or 3 in turn: at x =
  // 254, y = 15 it is 4094/4095 × 3, about 2.999. A float layer can hold such values above 1, a
  // 16-bit one can't. For each precision the XCF is saved while the filter is still separate; then
  // the merged pixels are written as raw doubles, before and after reopening, for a byte
  // comparison. Python depends on line breaks and indentation, so every spliced piece must fit
  // where it lands.
  static std::string python() {
    return R"PY(import gi
import struct
gi.require_version('Gimp', '3.0')
gi.require_version('Gegl', '0.4')
from gi.repository import Gimp, Gio, Gegl
d = ")PY" + dir_ +
           R"PY("
def export(image, name):
    Gimp.file_save(Gimp.RunMode.NONINTERACTIVE, image, Gio.File.new_for_path(d + '/' + name), None)
def open_cube():
    image = Gimp.file_load(Gimp.RunMode.NONINTERACTIVE, Gio.File.new_for_path(d + '/cube.png'))
    return image, image.get_layers()[0]
def new_filter(layer, t, a, e):
    f = Gimp.DrawableFilter.new(layer, 'quorvant:temperature', '')
    config = f.get_config()
    config.set_property('temperature', t)
    config.set_property('angle', a)
    config.set_property('exposure', e)
    f.update()
    return f
image, layer = open_cube()
layer.merge_filter(new_filter(layer, 0.04, 30, 0))
export(image, 'py-merge.png')
image, layer = open_cube()
layer.append_filter(new_filter(layer, -0.6, 30, 0))
open(d + '/notes/py-append-filters', 'w').write(str(len(layer.get_filters())))
layer.merge_filters()
export(image, 'py-append.png')
for nick in )PY" +
           xcf_precisions() +
           R"PY(:
    precision = [p for p in Gimp.Precision.__enum_values__.values() if p.value_nick == nick][0]
    image = Gimp.Image.new_with_precision(256, 16, Gimp.ImageBaseType.RGB, precision)
    layer = Gimp.Layer.new(image, 'ramp', 256, 16, Gimp.ImageType.RGB_IMAGE, 100, Gimp.LayerMode.NORMAL)
    image.insert_layer(layer, None, 0)
    ramp = [(x + 256 * y) / 4095.0 * (1 + (x + y) % 3) for y in range(16) for x in range(256) for c in range(3)]
    buffer = layer.get_buffer()
    buffer.set(Gegl.Rectangle.new(0, 0, 256, 16), "R'G'B' float", struct.pack('=%df' % len(ramp), *ramp))
    buffer.flush()
    layer.append_filter(new_filter(layer, 0.3, 30, 6))
    Gimp.file_save(Gimp.RunMode.NONINTERACTIVE, image, Gio.File.new_for_path(d + '/' + nick + '.xcf'), None)
    layer.merge_filters()
    whole = Gegl.Rectangle.new(0, 0, 256, 16)
    open(d + '/notes/xcf-' + nick + '-merged', 'wb').write(layer.get_buffer().get(whole, 1.0, "RGB double", Gegl.AbyssPolicy.NONE))
    image.delete()
    image = Gimp.file_load(Gimp.RunMode.NONINTERACTIVE, Gio.File.new_for_path(d + '/' + nick + '.xcf'))
    layer = image.get_layers()[0]
    open(d + '/notes/xcf-' + nick + '-filters', 'w').write(str(len(layer.get_filters())))
    layer.merge_filters()
    open(d + '/notes/xcf-' + nick + '-reopened', 'wb').write(layer.get_buffer().get(whole, 1.0, "RGB double", Gegl.AbyssPolicy.NONE))
    image.delete()
def qt_filter_way(image, layer, t, a, e):
    layer.merge_filter(new_filter(layer, t, a, e))
    return 'success'
)PY" + PRECISION_TABLE_PYTHON +
           precision_table_call(dir_ + "/precision", "[('filter', qt_filter_way)]", PRECISION_PHOTO,
                                PRECISION_SETTINGS) +
           R"PY(open(d + '/notes/py-done', 'w').write('1')
)PY";
  }

  // Builds a Python list literal from the C++ array, here ['u16-perceptual', 'float-linear'], so
  // that script and test go through the same names.
  static std::string xcf_precisions() {
    std::string list = "[";
    // A list longer than its opening bracket already has an entry, and only then is a comma put
    // first.
    for (const char* nick : XCF_PRECISIONS)
      list += std::string(list.size() > 1 ? ", '" : "'") + nick + "'";
    return list + "]";
  }

  static Image result(const std::string& name, const char* f) {
    Image image;
    image.bytes = load_image(dir_ + "/" + name, format(f), &image.width, &image.height);
    return image;
  }
  // Holds text for the counts and raw bytes for the XCF pixels, so callers compare either the
  // whole string or its size.
  static std::string note(const std::string& key) { return read_file(dir_ + "/notes/" + key); }

  static std::string dir_;
  static std::vector<uint8_t> cube_, rgba_;
  static int script_fu_status_, python_status_;
};

std::string Gimp3Filter::dir_;
std::vector<uint8_t> Gimp3Filter::cube_, Gimp3Filter::rgba_;
// Starting at -1 keeps a session that never ran from looking like one that exited with 0.
int Gimp3Filter::script_fu_status_ = -1, Gimp3Filter::python_status_ = -1;

void expect_cube_adjusted(const Image& got, const std::vector<uint8_t>& cube,
                          const TemperatureVals& s) {
  // The size checks must come before the comparison: std::mismatch gets no end for the expected
  // bytes and would read past them if the picture were larger. A failure here leaves this helper
  // only, not the calling test.
  ASSERT_EQ(got.width, kSide);
  ASSERT_EQ(got.height, kSide);
  const auto expected = reference_of(cube, s);
  // The byte offset divided by 3 is the pixel index, counted row by row: pixel 5000 lies at x =
  // 904, y = 1.
  const auto at = std::mismatch(got.bytes.begin(), got.bytes.end(), expected.begin());
  EXPECT_TRUE(at.first == got.bytes.end())
      << "first differing pixel " << (at.first - got.bytes.begin()) / 3;
}

TEST_F(Gimp3Filter, ScriptFuSessionRan) {
  EXPECT_EQ(script_fu_status_, 0) << read_file(dir_ + "/script-fu.log");
  EXPECT_EQ(note("done"), "1");
}

TEST_F(Gimp3Filter, MergeGivesThePluginsBytes) {
  // Merging writes the result into the layer's pixels, so no filter may be left on it.
  EXPECT_EQ(note("merge-filters"), "0");
  expect_cube_adjusted(result("merge.png", "R'G'B' u8"), cube_, {0.37, 30, 0});
}

// -0.6 comes back from the XCF file as -0.6000000238418579, which on its own
// would change 2.9 M of the colours.
TEST_F(Gimp3Filter, AppendStaysEditableAndRendersTheSameAfterAnXcfRoundTrip) {
  EXPECT_EQ(note("append-filters"), "1");
  EXPECT_EQ(note("reopened-filters"), "1");
  // append.png comes from the filter that stayed in memory, reopened.png from the one read back
  // from the file. If only the second fails, the round trip is at fault.
  expect_cube_adjusted(result("append.png", "R'G'B' u8"), cube_, {-0.6, 30, 0});
  expect_cube_adjusted(result("reopened.png", "R'G'B' u8"), cube_, {-0.6, 30, 0});
}

TEST_F(Gimp3Filter, SelectionBoundsTheFilter) {
  const Image got = result("selection.png", "R'G'B' u8");
  // The loop below indexes all three buffers with the same offset, so a picture of another size
  // has to stop the test here.
  ASSERT_EQ(got.bytes.size(), cube_.size());
  const auto adjusted = reference_of(cube_, {0.04, 30, 0});
  // Two separate counts tell a wrong adjustment inside from one that leaks over the edge.
  long wrong_inside = 0, changed_outside = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const size_t i = (size_t(y) * kSide + x) * 3;
      // The script selects 1500 × 2001 pixels from (1000, 333), so the first column outside is
      // 1000 + 1500 = 2500 and the first row outside is 333 + 2001 = 2334.
      const bool inside = x >= 1000 && x < 2500 && y >= 333 && y < 2334;
      const bool same =
          std::equal(&got.bytes[i], &got.bytes[i + 3], inside ? &adjusted[i] : &cube_[i]);
      (inside ? wrong_inside : changed_outside) += !same;
    }
  EXPECT_EQ(wrong_inside, 0);
  EXPECT_EQ(changed_outside, 0);
}

TEST_F(Gimp3Filter, RgbaKeepsAlphaAndTheColourOfTransparentPixels) {
  const Image got = result("rgba-out.png", "R'G'B'A u8");
  ASSERT_EQ(got.bytes.size(), rgba_.size());
  // Angle 60, strength 0.5 and exposure -10 repeat the script's call for this picture.
  const ChromaShift shift = make_chroma_shift(60);
  long wrong = 0;
  for (size_t i = 0; i < rgba_.size(); i += 4) {
    uint8_t expected[4];
    // The transform is expected at alpha 0 too: the hidden colour is adjusted like any other, not
    // left alone or cleared to black.
    transform_pixel(&rgba_[i], expected, shift, 0.5, -10);
    // Set after the transform, so the expected alpha is the source's whatever the call left in
    // that byte.
    expected[3] = rgba_[i + 3];
    wrong += !std::equal(expected, expected + 4, &got.bytes[i]);
  }
  EXPECT_EQ(wrong, 0);
}

// Every colour converted to 16 bits, adjusted there and converted back is
// within 2 levels of the exact 8-bit result (an independent calculation
// over all of them gives at most 1).
TEST_F(Gimp3Filter, SixteenBitCubeWithinTwoLevelsOfTheEightBitResult) {
  const Image got = result("u16.png", "R'G'B' u8");
  ASSERT_EQ(got.bytes.size(), cube_.size());
  const auto expected = reference_of(cube_, {-0.25, 75, 20});
  // The largest difference in any single channel, not a sum over a pixel.
  int farthest = 0;
  for (size_t i = 0; i < expected.size(); ++i)
    farthest = std::max(farthest, std::abs(int(got.bytes[i]) - int(expected[i])));
  EXPECT_LE(farthest, 2);
}

TEST_F(Gimp3Filter, EveryPrecisionIsAdjustedAtItsOwn) {
  EXPECT_EQ(python_status_, 0) << read_file(dir_ + "/python.log");
  // "filter" is the name under which the Python script hands qt_filter_way to the precision table,
  // and must match it.
  check_precision_table(dir_ + "/precision", "filter", PRECISION_PHOTO, PRECISION_SETTINGS);
}

// The filter on a 16-bit and on a float layer, saved in an XCF file and
// reopened, renders the same pixels.
TEST_F(Gimp3Filter, HighPrecisionLayersReopenFromAnXcfToTheSamePixels) {
  for (const char* nick : XCF_PRECISIONS) {
    SCOPED_TRACE(nick);
    EXPECT_EQ(note(std::string("xcf-") + nick + "-filters"), "1");
    const std::string merged = note(std::string("xcf-") + nick + "-merged");
    // 256 × 16 × 3 × 8 is 98,304 bytes. Without this check, two empty notes would count as equal
    // pixels.
    EXPECT_EQ(merged.size(), size_t(256) * 16 * 3 * sizeof(double));
    // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of raw bytes.
    EXPECT_TRUE(merged == note(std::string("xcf-") + nick + "-reopened"));
  }
}

TEST_F(Gimp3Filter, PythonDrawableFilterMergeAndAppend) {
  EXPECT_EQ(python_status_, 0) << read_file(dir_ + "/python.log");
  // Written by the script's last statement, after the precision table and the XCF cases.
  EXPECT_EQ(note("py-done"), "1");
  EXPECT_EQ(note("py-append-filters"), "1");
  expect_cube_adjusted(result("py-merge.png", "R'G'B' u8"), cube_, {0.04, 30, 0});
  expect_cube_adjusted(result("py-append.png", "R'G'B' u8"), cube_, {-0.6, 30, 0});
}

}  // namespace
