// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/made_folders.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex made_lock;
std::vector<std::string> made;  // in the order made: a folder before those inside it

}  // namespace

void note_made_folder(const std::string& path) {
  std::lock_guard<std::mutex> hold(made_lock);
  made.push_back(path);
}

void remove_made_folders_left_empty() {
  std::lock_guard<std::mutex> hold(made_lock);
  // rmdir removes only an empty folder, so a folder holding a result, or
  // anything another program put there meanwhile, stays.
  for (auto folder = made.rbegin(); folder != made.rend(); ++folder) rmdir(folder->c_str());
  made.clear();
}
