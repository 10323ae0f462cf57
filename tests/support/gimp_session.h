// SPDX-License-Identifier: GPL-3.0-or-later
// Runs Script-Fu in one headless GIMP 2.10 with an isolated profile that
// holds the freshly built plug-in (and the test-only caller plug-in).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "scratch.h"

struct GimpBatchResult {
  int exit_status = -1;
  std::string output;  // GIMP's standard output: where the plug-in's trace lands
  std::string errors;  // GIMP's standard error: Script-Fu and GIMP messages
  // Lines the script wrote with (emit key value ...), by key.
  std::map<std::string, std::vector<std::string>> emitted;
  bool finished = false;  // the script ran to its end
};

// Scheme helpers every script can use: (emit key value ...) writes a line of
// results; (make-layer width height type bytes) builds an image with one layer
// from a vector of channel bytes and returns (image layer); (emit-pixels key
// drawable) writes every channel byte of a drawable.
extern const char SCHEME_HELPERS[];

// Runs `body` as one batch command in headless gimp-console, then quits.
// The profile is a new temporary folder, or `profile_dir` when given (so
// that several sessions, or the batch command, can share it).
GimpBatchResult run_gimp_batch(const std::string& body, const std::string& profile_dir = "");

// The same with the full GIMP in a window on `display`, started in the
// background so that a test can drive its dialogs; finish_gimp waits for it.
struct GimpProcess {
  int pid = -1;
  std::string profile_dir;
};
GimpProcess start_gimp_gui(const std::string& body, const std::string& display);
GimpBatchResult finish_gimp(const GimpProcess& process);

// Splits an emitted line into its words.
std::vector<std::string> words(const std::string& line);

// Scheme literal of a vector of bytes: #(1 2 3) is written (vector 1 2 3).
std::string scheme_bytes(const std::vector<unsigned char>& bytes);
