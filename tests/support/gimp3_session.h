// SPDX-License-Identifier: GPL-3.0-or-later
// Runs Script-Fu or Python in one headless GIMP 3 with an isolated profile
// that holds the freshly built GIMP 3 plug-in and its help pages.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "scratch.h"

struct Gimp3Result {
  int exit_status = -1;
  std::string output;  // GIMP's standard output: where the plug-in's trace lands
  std::string errors;  // GIMP's standard error: interpreter and GIMP messages
  // Lines the script wrote with (emit key value ...) or emit(key, value, ...), by key.
  std::map<std::string, std::vector<std::string>> emitted;
  bool finished = false;  // the script ran to its end
};

// What a session's GIMP loads besides the plug-in.
struct Gimp3Setup {
  // A build of the operation for GIMP's GEGL; none when empty.
  std::string operation_module;
};

// A new profile folder with the plug-in in plug-ins/quorvant-temperature/
// (help pages in help/ beside it), an empty plug-in-settings/ and a GEGL
// folder of its own in data/. The plug-in renders inside GIMP where it can,
// and on the transfer path while the profile's file "path" says "transfer"
// (written by use-path and use_path below).
std::string make_gimp3_profile(const Gimp3Setup& setup = {});

// Where GIMP 3 keeps the procedure's last values inside a profile.
std::string last_values_path(const std::string& profile_dir);

// Scheme helpers for Script-Fu v3 scripts:
//   (emit key item ...)        a line of results, items shown with display
//   (emit-text key string)     a line with the string in Scheme's written form
//   (try thunk)                ("ok" value) or ("error" message): the call's
//                              outcome, with Script-Fu's message of the failure
//   (make-layer w h type bytes) an image with one layer holding the channel
//                              bytes (a vector), clean; returns (image layer)
//   (emit-pixels key drawable) every channel byte of the drawable
//   (write-text path string)   a file with that text
//   (use-path name)            "transfer" or "merge": the path later renders take
//   (file-text path)           a file's text, or #f when there is none
// qt-dir names the profile folder.
extern const char SCHEME3_HELPERS[];

// Python helpers (Gimp, Gegl, GObject, GLib and struct imported):
//   emit(key, *items)                     a line of results
//   make_layer(w, h, bpp, data, precision, fmt) an image with one layer filled
//                                         from bytes in babl format fmt, clean
//   read_pixels(drawable, fmt)            the drawable's bytes in format fmt
//   use_path(name)                        as use-path
//   run_procedure(name, **properties)     'success', or 'execution-error: message'
//                                         and the like: a run through
//                                         lookup_procedure/create_config/run
//                                         (underscores in names become dashes;
//                                         'drawables' takes a list)
extern const char PYTHON3_HELPERS[];

// Runs `body` in headless GIMP 3 (gimp-console-3) and quits. The plug-in's
// debug lines (which path each render took) land in the errors. The profile is a new
// one from make_gimp3_profile(), or `profile_dir` when given; `environment`
// is added to GIMP's (a language, for instance).
Gimp3Result run_gimp3_script_fu(const std::string& body, const std::string& profile_dir = "",
                                const std::vector<std::string>& environment = {});
Gimp3Result run_gimp3_python(const std::string& body, const std::string& profile_dir = "",
                             const std::vector<std::string>& environment = {});

// Scheme literal of a vector of bytes: (vector 1 2 3).
std::string scheme_vector(const std::vector<unsigned char>& bytes);
// Python literal of bytes: bytes([1, 2, 3]).
std::string python_bytes(const std::vector<unsigned char>& bytes);
