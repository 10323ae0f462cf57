// SPDX-License-Identifier: GPL-3.0-or-later
// The filter as a person uses it in GIMP 3: a GIMP window under Xvfb (with
// openbox, so that GTK 3 draws), Colors menu, the filter's entry (its title
// with an ellipsis), values typed into the generated dialog, split view on,
// OK. The dialog and the filter kept on the layer (the name of its entry in
// the layer's list of filters, and of its undo step) carry the filter's one
// user-facing name; the layer renders the reference's bytes. The screenshot
// of the split view is kept (QUORVANT_SCREENSHOT=path copies it there, e.g.
// docs/filter-gimp3.png), and one of the Colors menu open at the filter's
// entry (QUORVANT_MENU_SCREENSHOT=path, e.g. docs/colors-menu-gimp3.png)
// and of the Edit menu with the undo step (QUORVANT_EDIT_MENU_SCREENSHOT).
// Then in German and in Dutch: the filter's dialog from the Colors menu
// under its title in the language (QUORVANT_GERMAN_FILTER_SCREENSHOT keeps
// the German one, e.g. docs/filter-gimp3-de.png), and the plug-in's dialog
// from GIMP's action search for its menu entry in the language
// (QUORVANT_GERMAN_SEARCH_SCREENSHOT keeps the search, e.g.
// docs/search-gimp3-de.png).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "color/transform.h"
#include "core/settings.h"
#include "gegl/op_names.h"
#include "gegl_run.h"
#include "gimp3_programs.h"
#include "locales.h"
#include "scratch.h"
#include "x_session.h"

namespace {

const TemperatureVals TYPED = {0.37, 45, -12};
const char* const TYPED_TEXT[] = {"0.37", "45", "-12"};

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool wait_for_file(const std::string& path, int seconds) {
  for (int i = 0; i < seconds * 10; ++i, pause_ms(100))
    if (exists(path)) return true;
  return false;
}

bool wait_for_whole_png(const std::string& path, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    const std::string bytes = read_file(path);
    if (bytes.size() >= 12 && bytes.compare(bytes.size() - 8, 4, "IEND") == 0) return true;
    pause_ms(100);
  }
  return false;
}

pid_t spawn(const std::string& command) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// GIMP 3 now and then hangs in its exit after SIGTERM, with timeout(1)
// waiting for it for ever once it has handed the signal on: after a grace
// period the whole group is killed.
void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  for (int i = 0; i < 150; ++i, pause_ms(100))
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
  std::cout << "process group " << pid << " outlived SIGTERM; killed\n";
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

class Gimp3Menu : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gegl_start());
    dir_ = make_temp_dir("quorvant-gegl-menu");
    ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/data/gegl-0.4/plug-ins' '" + dir_ +
                           "/profile/brushes' '" + dir_ + "/profile/gradients' '" + dir_ +
                           "/profile/patterns' '" + dir_ +
                           "/profile/palettes' && cp -R '" QUORVANT_GEGL_MODULE_DIR
                           "/quorvant-temperature.so' '" QUORVANT_GEGL_MODULE_DIR
                           "/quorvant-temperature-locale' '" +
                           dir_ + "/data/gegl-0.4/plug-ins/'")
                              .c_str()),
              0);
#ifdef QUORVANT_GIMP3_PLUGIN_PATH
    // The plug-in beside the filter, with its catalogues, as an install
    // puts both.
    const std::string plugin = dir_ + "/profile/plug-ins/quorvant-temperature";
    ASSERT_EQ(std::system(("mkdir -p '" + plugin + "' && cp '" +
                           std::string(QUORVANT_GIMP3_PLUGIN_PATH) + "' '" + plugin +
                           "/' && cp -R '" QUORVANT_LOCALE_DIR "' '" + plugin + "/locale'")
                              .c_str()),
              0);
#endif
    // The photo, saved again by GEGL, so that the test reads the same bytes
    // GIMP loads.
    int w = 0, h = 0;
    const auto photo = load_image(QUORVANT_GIMP3_PHOTO, babl_format("R'G'B' u8"), &w, &h);
    ASSERT_FALSE(photo.empty());
    width_ = w;
    height_ = h;
    photo_ = photo;
    save_png(photo_, w, h, dir_ + "/photo.png");

    xserver_ = start_xvfb("2100x1100x24");
    display_ = xserver_.display;
    openbox_ = spawn("env DISPLAY=" + display_ + " openbox > /dev/null 2>&1");
  }

  void TearDown() override {
    stop(gimp_);
    stop(openbox_);
    stop_xvfb(xserver_);
    std::error_code ignored;
    if (!HasFailure()) std::filesystem::remove_all(dir_, ignored);
  }

  static void save_png(const std::vector<uint8_t>& bytes, int w, int h, const std::string& path) {
    const GeglRectangle extent{0, 0, w, h};
    GeglBuffer* buffer = gegl_buffer_new(&extent, babl_format("R'G'B' u8"));
    gegl_buffer_set(buffer, &extent, 0, babl_format("R'G'B' u8"), bytes.data(),
                    GEGL_AUTO_ROWSTRIDE);
    GeglNode* graph = gegl_node_new();
    GeglNode* source =
        gegl_node_new_child(graph, "operation", "gegl:buffer-source", "buffer", buffer, nullptr);
    GeglNode* save = gegl_node_new_child(graph, "operation", "gegl:png-save", "path", path.c_str(),
                                         "bitdepth", 8, nullptr);
    gegl_node_link(source, save);
    gegl_node_process(save);
    g_object_unref(graph);
    g_object_unref(buffer);
  }

  // A shell command on the display; its output without the last newline.
  std::string x(const std::string& command) {
    const std::string out = dir_ + "/x.out";
    std::system(("DISPLAY=" + display_ + " " + command + " > '" + out + "' 2>/dev/null").c_str());
    std::string text = read_file(out);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  std::string window(const std::string& name_regex, int seconds) {
    for (int i = 0; i < seconds * 4; ++i, pause_ms(250)) {
      const std::string id =
          x("xdotool search --onlyvisible --name '" + name_regex + "' | head -n 1");
      if (!id.empty()) return id;
    }
    return "";
  }

  void keys_to(const std::string& id, const std::string& keys) {
    x("xdotool windowfocus --sync " + id);
    pause_ms(200);
    x("xdotool key --delay 80 " + keys);
  }

  // GIMP with the photo in a window, fitted into it; `environment`
  // (NAME=value each) is added to GIMP's, for a language, and `welcome`
  // names the greeting a fresh profile gets in it.
  void start_gimp(const std::vector<std::string>& environment, const std::string& welcome) {
    // GIMP maps no window while a batch command runs, so the script only
    // shows the photo.
    const std::string script = dir_ + "/script.scm";
    std::ofstream(script) << "(script-fu-use-v3)\n(define dir \"" << dir_ << "\")\n"
                          << R"SCHEME(
(define image (gimp-file-load RUN-NONINTERACTIVE (string-append dir "/photo.png")))
(gimp-display-new image)
(call-with-output-file (string-append dir "/ready") (lambda (p) (write 1 p)))
)SCHEME";
    const ScopedEnvironment for_gimp(environment);
    gimp_ =
        spawn("env HOME='" + dir_ + "' XDG_DATA_HOME='" + dir_ + "/data' GIMP3_DIRECTORY='" + dir_ +
              "/profile' DISPLAY=" + display_ + " timeout 300 " + std::string(GIMP3_GUI) +
              " -n -f -d -s --batch-interpreter=plug-in-script-fu-eval "
              "-b '(load \"" +
              script + "\")' > '" + dir_ + "/gimp.log' 2>&1");
    ASSERT_TRUE(wait_for_file(dir_ + "/ready", 120)) << read_file(dir_ + "/gimp.log");
    main_ = window("GIMP$", 60);
    ASSERT_FALSE(main_.empty()) << read_file(dir_ + "/gimp.log");
    // A fresh profile greets with the welcome dialog, whatever gimprc says.
    const std::string greeting = window(welcome, 5);
    if (!greeting.empty()) keys_to(greeting, "Escape");
    x("xdotool windowmove " + main_ + " 0 0");
    x("xdotool windowsize " + main_ + " 1500 1000");
    pause_ms(1500);
    keys_to(main_, "shift+ctrl+j");  // View > Zoom > Fit Image in Window
    pause_ms(500);
  }

  // The Colors menu (`menu_keys` opens it), from its last entry upwards
  // until the dialog named `title` opens (where GIMP puts an operation's
  // entry among the others is its own affair). The dialog's id, or "";
  // `entry_up` is how many entries above the menu's end it is.
  std::string open_from_colors_menu(const std::string& menu_keys, const std::string& title,
                                    int* entry_up) {
    for (int up = 1; up <= 6; ++up) {
      *entry_up = up;
      std::string keys = menu_keys;
      for (int i = 0; i < up; ++i) keys += " Up";
      keys_to(main_, keys + " Return");
      const std::string dialog = window(title, 4);
      if (!dialog.empty()) return dialog;
      // Another entry's dialog, a submenu or the menu itself has the focus.
      x("xdotool key Escape");
      pause_ms(500);
      x("xdotool key Escape");
      pause_ms(500);
    }
    return "";
  }

  // Copies a picture where the environment variable says, if it is set.
  static void keep(const std::string& shot, const char* variable) {
    if (const char* path = std::getenv(variable))
      std::system(("cp '" + shot + "' '" + path + "'").c_str());
  }

  std::string dir_, display_, main_;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> photo_;
  XServer xserver_;
  pid_t openbox_ = -1, gimp_ = -1;
};

TEST_F(Gimp3Menu, FromTheColorsMenuWithTypedValuesAndSplitView) {
  // The result leaves through File > Export As and Save.
  ASSERT_NO_FATAL_FAILURE(start_gimp({}, "^Welcome to GIMP"));
  const std::string& main = main_;
  int entry_up = 0;
  const std::string dialog = open_from_colors_menu("alt+c", GEGL_OP_TITLE, &entry_up);
  ASSERT_FALSE(dialog.empty()) << "the Colors menu has no " GEGL_OP_MENU_LABEL;
  // The dialog's title: the filter's name, and whatever GIMP adds to it.
  const std::string dialog_title = x("xdotool getwindowname " + dialog);
  std::cout << "filter dialog title: \"" << dialog_title << "\"\n";
  EXPECT_NE(dialog_title.find(GEGL_OP_TITLE), std::string::npos) << dialog_title;

  // Beside the canvas, at a size GTK 3 draws; the values typed as a person
  // would: Tab from the presets to each field, the text replaced.
  x("xdotool windowmove " + dialog + " 1505 250");
  x("xdotool windowsize " + dialog + " 580 560");
  pause_ms(1000);
  keys_to(dialog, "Tab Tab");
  for (const char* text : TYPED_TEXT) {
    x(std::string("xdotool type --delay 60 -- '") + text + "'");
    x("xdotool key Tab");
  }
  keys_to(dialog, "alt+v");  // Split view
  pause_ms(3000);
  const std::string shot = dir_ + "/filter-gimp3.png";
  x("import -window root -crop 2090x1000+0+0 '" + shot + "'");
  keep(shot, "QUORVANT_SCREENSHOT");
  keys_to(dialog, "alt+o");  // OK
  for (int i = 0; i < 40 && !window(GEGL_OP_TITLE, 0).empty(); ++i) pause_ms(250);
  ASSERT_TRUE(window(GEGL_OP_TITLE, 0).empty()) << "OK did not close the dialog";

  // The Colors menu open at the filter's entry, with the plug-in's above it
  // and GIMP's own Color Temperature in view; then the Edit menu, whose
  // first entry names the undo step. Pictures only: GTK's menus are no
  // windows xdotool can read.
  keys_to(main, "alt+c");
  for (int i = 0; i < entry_up; ++i) x("xdotool key Up");
  pause_ms(1500);
  const std::string menu_shot = dir_ + "/colors-menu-gimp3.png";
  x("import -window root -crop 1500x1000+0+0 '" + menu_shot + "'");
  keep(menu_shot, "QUORVANT_MENU_SCREENSHOT");
  x("xdotool key Escape");
  pause_ms(300);
  x("xdotool key Escape");
  pause_ms(500);
  keys_to(main, "alt+e");
  pause_ms(1000);
  const std::string edit_shot = dir_ + "/edit-menu-gimp3.png";
  x("import -window root -crop 1500x1000+0+0 '" + edit_shot + "'");
  keep(edit_shot, "QUORVANT_EDIT_MENU_SCREENSHOT");
  x("xdotool key Escape");
  pause_ms(500);

  // save_as(KEYS, TITLE, PATH): a file chooser, the full path typed.
  const auto save_as = [&](const std::string& keys, const std::string& title,
                           const std::string& path) {
    keys_to(main, keys);
    const std::string chooser = window(title, 15);
    if (chooser.empty()) return false;
    x("xdotool windowsize " + chooser + " 900 600");
    pause_ms(800);
    keys_to(chooser, "ctrl+a");
    x("xdotool type --delay 20 '" + path + "'");
    x("xdotool key Return");
    return true;
  };
  ASSERT_TRUE(save_as("ctrl+shift+e", "^Export Image$", dir_ + "/result.png"));
  const std::string options = window("as PNG", 15);
  ASSERT_FALSE(options.empty()) << "no PNG export options";
  keys_to(options, "Return");
  // The PNG plug-in writes the file in place, so it exists before it is
  // whole; it is whole once it ends in the IEND chunk. Stopping GIMP before
  // that would cut it short.
  ASSERT_TRUE(wait_for_whole_png(dir_ + "/result.png", 60));
  pause_ms(1500);
  ASSERT_TRUE(save_as("ctrl+s", "^Save Image$", dir_ + "/result.xcf"));
  ASSERT_TRUE(wait_for_file(dir_ + "/result.xcf", 30));
  pause_ms(1500);
  stop(gimp_);
  gimp_ = -1;

  const ChromaShift shift = make_chroma_shift(TYPED.angle);
  const auto wrong_pixels = [&](const std::string& path) {
    int w = 0, h = 0;
    const auto got = load_image(path, babl_format("R'G'B' u8"), &w, &h);
    if (w != width_ || h != height_) return -1L;
    long wrong = 0;
    for (size_t i = 0; i < photo_.size(); i += 3) {
      uint8_t expected[3];
      transform_pixel(&photo_[i], expected, shift, TYPED.temperature, TYPED.exposure);
      wrong += !std::equal(expected, expected + 3, &got[i]);
    }
    return wrong;
  };
  EXPECT_EQ(wrong_pixels(dir_ + "/result.png"), 0)
      << "pixels of the export that differ from the reference at t=0.37 a=45 e=-12";

  // OK left the filter on the layer (Merge filter is off by default): the
  // saved file still has it, and it renders the same bytes.
  const std::string check = "(script-fu-use-v3)\n(define dir \"" + dir_ + "\")\n" + R"SCHEME(
(define image (gimp-file-load RUN-NONINTERACTIVE (string-append dir "/result.xcf")))
(define layer (vector-ref (gimp-image-get-layers image) 0))
(call-with-output-file (string-append dir "/filters")
  (lambda (p) (write (vector-length (gimp-drawable-get-filters layer)) p)))
(call-with-output-file (string-append dir "/filter-name")
  (lambda (p) (display (gimp-drawable-filter-get-name
                         (vector-ref (gimp-drawable-get-filters layer) 0)) p)))
(gimp-drawable-merge-filters layer)
(file-png-export #:run-mode RUN-NONINTERACTIVE #:image image
                 #:file (string-append dir "/reopened.png"))
)SCHEME";
  std::ofstream(dir_ + "/check.scm") << check;
  const int status =
      std::system(("cd '" + dir_ + "' && HOME='" + dir_ + "' XDG_DATA_HOME='" + dir_ +
                   "/data' GIMP3_DIRECTORY='" + dir_ + "/profile' " + GIMP3_CONSOLE +
                   " -i -n -f -c --quit "
                   "--batch-interpreter=plug-in-script-fu-eval -b - < check.scm > check.log 2>&1")
                      .c_str());
  EXPECT_EQ(status, 0) << read_file(dir_ + "/check.log");
  EXPECT_EQ(read_file(dir_ + "/filters"), "1");
  // The name the layer's list of filters shows, which the undo step takes.
  const std::string filter_name = read_file(dir_ + "/filter-name");
  std::cout << "filter name on the layer: \"" << filter_name << "\"\n";
  EXPECT_NE(filter_name.find(GEGL_OP_TITLE), std::string::npos) << filter_name;
  EXPECT_EQ(wrong_pixels(dir_ + "/reopened.png"), 0);
}

// The filter and the plug-in in GIMP 3 in a language we have a catalogue
// for and in one we have none for, a session each: the filter's dialog
// found in the Colors menu by its title in that language (or in English),
// and the plug-in's menu entry found by GIMP's action search in it.
struct MenuLanguage {
  const char* locale;
  const char* welcome;      // the greeting's title in GIMP's catalogue for the language
  const char* colors_keys;  // what opens the Colors menu there
  const char* filter_title;
  const char* search;  // what is typed into the action search
  // The plug-in's dialog, as a regular expression (either of ours where
  // the search cannot tell them apart).
  const char* plugin_title;
  // Where the pictures of the filter's dialog and of the search are kept,
  // when these variables are set.
  const char* filter_shot_variable;
  const char* search_shot_variable;
};

// GIMP's own entry is "Farbtemperatur..." in German, which lacks "anpassen";
// in Dutch it is Dutch, so only our English entries have both words. There
// the filter's "Color temperature as layer filter..." matches as well as
// the plug-in's entry (both begin with the two words), and GIMP lists such
// equals in the order it holds its actions, which it does not promise (the
// plug-in's came first in 3.0 and 3.2): either English dialog will do.
// The Colors menu opens through its mnemonic in GIMP's catalogue for the
// language, "_Kleuren" in Dutch. German "_Farben" shares its letter with
// "_Fenster", and GTK then opens the two in turn, one a press: there it is
// the menu right of "_Ebene", whose letter is its own.
const MenuLanguage MENU_LANGUAGES[] = {
    {"de_DE.UTF-8", "^Willkommen zu GIMP", "alt+e Right", "Farbtemperatur als Ebenenfilter",
     "farbtemperatur anpassen", "^Temperatur$", "QUORVANT_GERMAN_FILTER_SCREENSHOT",
     "QUORVANT_GERMAN_SEARCH_SCREENSHOT"},
    {"nl_NL.UTF-8", "^Welkom bij GIMP", "alt+k", "Color temperature as layer filter",
     "color temperature", "^Temperature$|^Color temperature as layer filter",
     "QUORVANT_DUTCH_FILTER_SCREENSHOT", "QUORVANT_DUTCH_SEARCH_SCREENSHOT"},
};

void PrintTo(const MenuLanguage& language, std::ostream* out) { *out << language.locale; }

class Gimp3MenuInLanguage : public Gimp3Menu, public ::testing::WithParamInterface<MenuLanguage> {};

TEST_P(Gimp3MenuInLanguage, FilterTitleAndSearchedMenuEntryFollowTheLanguage) {
  const MenuLanguage& language = GetParam();
  ASSERT_TRUE(scratch_locales().made) << scratch_locales().why;
  ASSERT_NO_FATAL_FAILURE(start_gimp(language_environment(language.locale), language.welcome));
  const std::string short_name = std::string(language.locale).substr(0, 2);

  // The search first: GIMP lists the commands run before above every
  // other match, and the walk through the Colors menu runs the filter,
  // whose German description says "Farbtemperatur anpassen" too.
  // The search's window opens where the pointer is: on the canvas, inside
  // the picture taken of it.
  x("xdotool mousemove 700 350");
  keys_to(main_, "slash");
  pause_ms(1000);
  x(std::string("xdotool type --delay 60 -- '") + language.search + "'");
  pause_ms(1500);
  const std::string search_shot = dir_ + "/search-gimp3-" + short_name + ".png";
  x("import -window root -crop 1500x1000+0+0 '" + search_shot + "'");
  keep(search_shot, language.search_shot_variable);
  x("xdotool key Return");
  const std::string plugin_dialog = window(language.plugin_title, 60);
  EXPECT_FALSE(plugin_dialog.empty()) << "searching \"" << language.search
                                      << "\" did not open the plug-in's dialog: " << search_shot;
  if (!plugin_dialog.empty()) {
    keys_to(plugin_dialog, "Escape");
    for (int i = 0; i < 40 && !window(language.plugin_title, 0).empty(); ++i) pause_ms(250);
    ASSERT_TRUE(window(language.plugin_title, 0).empty()) << "Escape left the plug-in's dialog";
  } else {
    x("xdotool key Escape");  // the search, if it is still open
    pause_ms(500);
  }

  int entry_up = 0;
  const std::string dialog =
      open_from_colors_menu(language.colors_keys, language.filter_title, &entry_up);
  ASSERT_FALSE(dialog.empty()) << "the Colors menu has no " << language.filter_title;
  const std::string dialog_title = x("xdotool getwindowname " + dialog);
  std::cout << language.locale << " filter dialog title: \"" << dialog_title << "\"\n";
  EXPECT_NE(dialog_title.find(language.filter_title), std::string::npos) << dialog_title;
  // At a size GTK 3 draws, its sliders' labels in view.
  x("xdotool windowmove " + dialog + " 1505 250");
  x("xdotool windowsize " + dialog + " 580 560");
  pause_ms(1500);
  const std::string filter_shot = dir_ + "/filter-gimp3-" + short_name + ".png";
  x("import -window " + dialog + " '" + filter_shot + "'");
  keep(filter_shot, language.filter_shot_variable);
  std::cout << language.locale << " filter dialog: " << filter_shot << "\n"
            << language.locale << " search: " << search_shot << "\n";
  // Closed without applying.
  keys_to(dialog, "Escape");
  for (int i = 0; i < 40 && !window(language.filter_title, 0).empty(); ++i) pause_ms(250);
  EXPECT_TRUE(window(language.filter_title, 0).empty()) << "Escape left the filter's dialog";
}

INSTANTIATE_TEST_SUITE_P(Languages, Gimp3MenuInLanguage, ::testing::ValuesIn(MENU_LANGUAGES),
                         [](const ::testing::TestParamInfo<MenuLanguage>& row) {
                           return std::string(row.param.locale).substr(0, 5);
                         });

}  // namespace
