// SPDX-License-Identifier: GPL-3.0-or-later
// The full GIMP 3 in a window on a private X server, running one Script-Fu
// batch, so that a test can drive the dialogs the script opens.
//
// GTK 3 dialogs draw black on a bare Xvfb: a window manager (openbox) runs
// beside GIMP, each dialog is given a size once it is mapped, and keys go
// to the focused window (GTK 3 ignores events sent with xdotool --window).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "scratch.h"
#include "x_session.h"

// Scheme helpers for the batch (Script-Fu v3), after scheme3_core.h's emit
// and try: (signal name) makes an empty file of that name in the profile,
// which qt-dir names.
extern const char GUI3_SCHEME_HELPERS[];

// A profile with the plug-in in plug-ins/quorvant-temperature/, its help
// pages in help/ and its catalogues in locale/ beside it, and a gimprc that sends help to a web
// browser.
std::string make_gui3_profile();

// The folder in the profile that holds the plug-in's executable.
std::string gui3_plugin_folder(const std::string& profile_dir);

// Where GIMP 3 keeps the procedure's last values inside a profile.
std::string gui3_last_values_path(const std::string& profile_dir);

struct Gimp3Gui {
  int pid = -1;
  std::string profile_dir;
};

struct Gimp3GuiResult {
  int exit_status = -1;
  std::string output;  // GIMP's standard output: where the plug-in's trace lands
  std::string errors;
  std::map<std::string, std::vector<std::string>> emitted;
  bool finished = false;  // the script ran to its end
};

// Starts GIMP 3 on the display with the profile, running `body` and then
// quitting; finish_gimp3 waits for it.
// `environment` (NAME=value each) is added to GIMP's, for a language.
Gimp3Gui start_gimp3_gui(const std::string& body, const std::string& display,
                         const std::string& profile_dir,
                         const std::vector<std::string>& environment = {});
Gimp3GuiResult finish_gimp3(const Gimp3Gui& gimp);
// GIMP's standard output as far as it has been written: the GIMP 3
// plug-in writes out each trace block as it ends.
std::string gimp3_output_so_far(const Gimp3Gui& gimp);
// Ends it early (a test that lost track of its dialogs), so that
// finish_gimp3 returns at once instead of when GIMP's time runs out.
void stop_gimp3(const Gimp3Gui& gimp);

// openbox on the server; its process id for stop_window_manager.
int start_window_manager(const XServer& server);
void stop_window_manager(int pid);

// Gives a freshly mapped dialog its size (which makes GTK 3 draw it) and
// the keyboard focus.
void settle_dialog(const XServer& server, const std::string& window, int width, int height);
void focus_window(const XServer& server, const std::string& window);

// True once the file exists, within the timeout.
bool wait_for_file(const std::string& path, int seconds);

// A screenshot's pixels as 8-bit RGB rows (ImageMagick converts it).
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};
Screenshot read_screenshot(const std::string& png_path);
