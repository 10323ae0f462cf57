// SPDX-License-Identifier: GPL-3.0-or-later
#include "private_home.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "scratch.h"

namespace {

std::string home;

void remove_home() {
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}

}  // namespace

void use_private_home() {
  if (!home.empty()) return;
  home = make_temp_dir("quorvant-home");
  std::atexit(remove_home);
  // A copy of ours in the user's GIMP profile or GEGL folder would be loaded
  // beside the build's (GEGL keeps whichever registers first), and GIMP would
  // write into the user's profile.
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
  for (const char* name : {"GIMP2_DIRECTORY", "GIMP3_DIRECTORY", "GEGL_PATH"}) unsetenv(name);
  // GIMP's and GEGL's messages in English, and window titles that X tools
  // match as UTF-8: a machine with no locale set runs in POSIX, where
  // xdotool cannot match a title with a non-ASCII character in it.
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("LANGUAGE");
}
