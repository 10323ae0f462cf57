// SPDX-License-Identifier: GPL-3.0-or-later
// The interactive run in a real GIMP window under Xvfb: the dialog's initial
// values, typed values rendered and remembered, Cancel and Escape changing
// nothing, out-of-range typing held to the slider ranges, the preview's trace
// and scrolling, one undo step restoring the image, and the Help button
// opening our own page. One GIMP session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "color/transform.h"
#include "fixtures.h"
#include "gimp_session.h"
#include "help_browser.h"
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
)SCHEME";

std::string script_body() {
  std::string body = SCRIPT;
  const auto replace = [&body](const std::string& from, const std::string& to) {
    body = std::regex_replace(body, std::regex(from), to);
  };
  replace("PHOTO_WIDTH", std::to_string(PHOTO_WIDTH));
  replace("PHOTO_HEIGHT", std::to_string(PHOTO_HEIGHT));
  replace("PHOTO", std::string("\"") + PHOTO + "\"");
  replace("UNDO_RUN", "0.6 30 0");
  return body;
}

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
}

class Dialog_ : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    seen = new Observations;
    const StubBrowser browser = install_stub_browser(make_temp_dir("quorvant-browser"));
    const XServer x = start_xvfb();
    const GimpProcess gimp = start_gimp_gui(script_body(), x.display);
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

}  // namespace
