// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/folder_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

using FolderKey = std::pair<dev_t, ino_t>;

// What one walk carries down: the test for images, what it found, and the
// folders it has been in.
struct Walk {
  const std::function<bool(const std::string&)>* is_image = nullptr;
  std::vector<WalkedFile>* files = nullptr;
  PassedOver* passed_over = nullptr;
  std::set<FolderKey> visited;
};

// A partial result of a batch that is running, or was killed, is no input.
bool is_partial_result(const std::string& name) { return name.rfind(".quorvant-partial-", 0) == 0; }

std::vector<std::string> sorted_names(const std::string& folder, bool* opened) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  *opened = dir != nullptr;
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && !is_partial_result(name)) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

void walk_into(Walk& walk, const std::string& folder, const std::string& subfolder) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !walk.visited.insert({info.st_dev, info.st_ino}).second)
    return;
  bool opened = false;
  const std::vector<std::string> names = sorted_names(folder, &opened);
  if (!opened) ++walk.passed_over->unreadable;
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  for (const std::string& name : names) {
    const std::string path = base + name;
    struct stat own, target;
    if (lstat(path.c_str(), &own) != 0) continue;
    const bool reaches = stat(path.c_str(), &target) == 0;
    if (reaches && S_ISDIR(target.st_mode)) {
      if (S_ISLNK(own.st_mode))
        ++walk.passed_over->linked_folders;
      else
        walk_into(walk, path, subfolder + name + "/");
    } else if (reaches && S_ISREG(target.st_mode) && (*walk.is_image)(path)) {
      walk.files->push_back({path, subfolder});
    } else {
      ++walk.passed_over->not_images;
    }
  }
}

}  // namespace

void walk_folder(const std::string& root, const std::function<bool(const std::string&)>& is_image,
                 std::vector<WalkedFile>* files, PassedOver* passed_over) {
  Walk walk;
  walk.is_image = &is_image;
  walk.files = files;
  walk.passed_over = passed_over;
  walk_into(walk, root, "");
}
