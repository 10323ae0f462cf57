// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/folder_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "batch/run/partial_files.h"

namespace {

using FolderKey = std::pair<dev_t, ino_t>;

// What one walk carries down: the test for images, what it found, and the
// folders it has been in.
struct Walk {
  const std::function<FileKind(const std::string&)>* is_image = nullptr;
  std::vector<WalkedFile>* files = nullptr;
  PassedOver* passed_over = nullptr;
  std::set<FolderKey> visited;
};

// The names in an open folder, in order, but for the partial results of a
// batch that is running or was killed: no input, while a file of the
// user's with a name like one is.
std::vector<std::string> sorted_names(DIR* dir) {
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && !is_our_partial(dirfd(dir), name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void fail(Walk& walk, const std::string& path, const std::string& subfolder, const char* what) {
  walk.files->push_back({path, subfolder, std::string(what) + std::strerror(errno)});
}

void walk_into(Walk& walk, const std::string& folder, const std::string& subfolder) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return fail(walk, folder, subfolder, "cannot read it: ");
  if (!walk.visited.insert({info.st_dev, info.st_ino}).second) return;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return fail(walk, folder, subfolder, "cannot open the folder: ");
  const std::vector<std::string> names = sorted_names(dir);
  closedir(dir);
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  for (const std::string& name : names) {
    const std::string path = base + name;
    struct stat own, target;
    if (lstat(path.c_str(), &own) != 0) {
      fail(walk, path, subfolder, "cannot read it: ");
      continue;
    }
    const bool reaches = stat(path.c_str(), &target) == 0;
    const FileKind kind =
        reaches && S_ISREG(target.st_mode) ? (*walk.is_image)(path) : FileKind::NotImage;
    if (reaches && S_ISDIR(target.st_mode)) {
      if (S_ISLNK(own.st_mode))
        ++walk.passed_over->linked_folders;
      else
        walk_into(walk, path, subfolder + name + "/");
    } else if (kind != FileKind::NotImage) {
      walk.files->push_back({path, subfolder, ""});
    } else {
      ++walk.passed_over->not_images;
    }
  }
}

}  // namespace

void walk_folder(const std::string& root,
                 const std::function<FileKind(const std::string&)>& is_image,
                 std::vector<WalkedFile>* files, PassedOver* passed_over) {
  Walk walk;
  walk.is_image = &is_image;
  walk.files = files;
  walk.passed_over = passed_over;
  walk_into(walk, root, "");
}
