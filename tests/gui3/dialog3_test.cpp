// SPDX-License-Identifier: GPL-3.0-or-later
// The GIMP 3 dialog in a real GIMP 3 window under Xvfb and openbox: the
// defaults on first opening, typed values rendered and kept as the last
// values, the next dialog opening with them, Escape changing and storing
// nothing, the preview's trace, and the Help button opening our own page.
// One GIMP session, three dialogs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <regex>
#include <thread>

#include "fixtures.h"
#include "gimp3_gui.h"
#include "help_browser.h"
#include "trace_blocks.h"
#include "x_session.h"

namespace {

const char PHOTO[] = QUORVANT_GIMP3_PHOTO;
constexpr int PHOTO_WIDTH = 480;
constexpr int PHOTO_HEIGHT = 270;
constexpr int PHOTO_BPP = 3;  // GIMP 3's splash has no alpha channel
const TemperatureVals TYPED = {0.35, 60, -10};
// Big enough for the preview to show a good part of the photo and for
// every control to be legible in the screenshot.
constexpr int DIALOG_WIDTH = 460;
constexpr int DIALOG_HEIGHT = 560;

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
)SCHEME";

std::string script_body() {
  std::string body = SCRIPT;
  const auto replace = [&body](const std::string& from, const std::string& to) {
    body = std::regex_replace(body, std::regex(from), to);
  };
  replace("PHOTO_WIDTH", std::to_string(PHOTO_WIDTH));
  replace("PHOTO_HEIGHT", std::to_string(PHOTO_HEIGHT));
  replace("PHOTO", std::string("\"") + PHOTO + "\"");
  return body;
}

struct Dialog {
  bool appeared = false;
  std::array<std::string, 3> shown;  // the spin buttons' text on opening
};

struct Observations {
  Dialog confirmed, escaped, help;
  // The last-values file as each run left it ("" when there was none).
  std::string last_after_confirmed, last_after_escaped;
  bool last_existed_after_confirmed = false;
  std::string help_opened;
  std::string defaults_shot, screenshot;  // the first dialog before and after typing
  Gimp3GuiResult gimp;
};

Dialog open_dialog(const XServer& x, std::string* window) {
  Dialog d;
  *window = wait_for_window(x, "^Temperature$", 120);
  d.appeared = !window->empty();
  if (!d.appeared) return d;
  settle_dialog(x, *window, DIALOG_WIDTH, DIALOG_HEIGHT);
  d.shown = {read_field(x, 't'), read_field(x, 'a'), read_field(x, 'e')};
  return d;
}

void close_dialog(const XServer& x, const std::string& window, const std::string& keys) {
  focus_window(x, window);
  press_keys(x, keys);
  wait_for_window_gone(x, "^Temperature$", 30);
}

std::string last_values_now(const std::string& profile, bool* existed = nullptr) {
  const std::string path = gui3_last_values_path(profile);
  if (existed) *existed = access(path.c_str(), F_OK) == 0;
  return read_file(path);
}

// Returns false when a dialog or a run's end did not come: GIMP is then
// still waiting for something and must be stopped.
bool drive(const XServer& x, Observations* seen, const std::string& profile,
           const StubBrowser& browser) {
  std::string window;
  seen->confirmed = open_dialog(x, &window);
  if (!seen->confirmed.appeared) return false;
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
  if (!wait_for_file(profile + "/confirmed.done", 60)) return false;
  seen->last_after_confirmed = last_values_now(profile, &seen->last_existed_after_confirmed);

  seen->escaped = open_dialog(x, &window);
  if (!seen->escaped.appeared) return false;
  type_field(x, 't', "0.9");
  type_field(x, 'e', "25");
  close_dialog(x, window, "Escape");
  if (!wait_for_file(profile + "/escaped.done", 60)) return false;
  seen->last_after_escaped = last_values_now(profile);

  seen->help = open_dialog(x, &window);
  if (!seen->help.appeared) return false;
  press_keys(x, "alt+h");
  seen->help_opened = wait_for_opened(browser, 60);
  close_dialog(x, window, "Escape");
  return wait_for_file(profile + "/help.done", 60);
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

class Dialog3 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    seen = new Observations;
    const StubBrowser browser = install_stub_browser(make_temp_dir("quorvant-browser"));
    profile = make_gui3_profile();
    const XServer x = start_xvfb();
    const int window_manager = start_window_manager(x);
    const Gimp3Gui gimp = start_gimp3_gui(script_body(), x.display, profile);
    if (!drive(x, seen, profile, browser)) stop_gimp3(gimp);
    seen->gimp = finish_gimp3(gimp);
    stop_window_manager(window_manager);
    stop_xvfb(x);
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
  ASSERT_TRUE(seen->last_existed_after_confirmed);
  TemperatureVals stored{};
  ASSERT_TRUE(parse_last_values(seen->last_after_confirmed, &stored)) << seen->last_after_confirmed;
  EXPECT_EQ(stored.temperature, TYPED.temperature);
  EXPECT_EQ(stored.angle, TYPED.angle);
  EXPECT_EQ(stored.exposure, TYPED.exposure);
  // Each run is a new plug-in process: the values come back from the file.
  expect_shown(seen->escaped, {"0.35", "60", "-10"});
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
  for (const TraceBlock& b : trace_blocks(seen->gimp.output)) {
    EXPECT_EQ(b.channels, PHOTO_BPP);
    if (b.x == 0 && b.y == 0 && b.w == PHOTO_WIDTH && b.h == PHOTO_HEIGHT) {
      ++whole;
      continue;
    }
    ++previews;
    EXPECT_GE(b.x, 0);
    EXPECT_GE(b.y, 0);
    EXPECT_GT(b.w, 0);
    EXPECT_GT(b.h, 0);
    EXPECT_LE(b.x + b.w, PHOTO_WIDTH);
    EXPECT_LE(b.y + b.h, PHOTO_HEIGHT);
  }
  // One render: the confirmed run.
  EXPECT_EQ(whole, 1u) << seen->gimp.output;
  // Every dialog drew its preview (redraws after typing are coalesced, so
  // their number varies: the screenshots show that they happen).
  EXPECT_GE(previews, 3u) << seen->gimp.output;
}

// The top-left corner of `rect` of the image in the screenshot: where a
// block of the expected pixels shows. -1 when it shows nowhere.
std::pair<int, int> find_in(const Screenshot& shot, const Fixture& expected,
                            const TraceBlock& rect) {
  constexpr int SIDE = 16;
  for (int oy = 0; oy + SIDE <= shot.height; ++oy)
    for (int ox = 0; ox + SIDE <= shot.width; ++ox) {
      bool same = true;
      for (int j = 0; j < SIDE && same; ++j)
        same = std::equal(&shot.rgb[(size_t(oy + j) * shot.width + ox) * 3],
                          &shot.rgb[(size_t(oy + j) * shot.width + ox + SIDE) * 3],
                          &expected.bytes[(size_t(rect.y + j) * expected.width + rect.x) * 3]);
      if (same) return {ox, oy};
    }
  return {-1, -1};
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
  const auto [ox, oy] = find_in(defaults, at_defaults, rect);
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
  EXPECT_EQ(seen->last_after_escaped, last_values_now(profile));
}

}  // namespace
