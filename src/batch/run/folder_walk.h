// SPDX-License-Identifier: GPL-3.0-or-later
// The files under a folder given with --recursive: its images in name
// order, each with the folder it is in relative to the one given, and a
// count of what was passed over.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct WalkedFile {
  std::string path;       // as it is opened: the folder given, then the way down
  std::string subfolder;  // "" or "a/b/": where it lies below the folder given
  std::string failure;    // why it, or a folder, could not be read: it fails, as named files do
};

struct PassedOver {
  size_t not_images = 0;      // files that `is_image` turned down
  size_t linked_folders = 0;  // symbolic links to folders, never followed
};

// What a file is, as far as the walk is concerned: one that cannot be read
// is an input that fails, with its reason, not a file passed over.
enum class FileKind { Image, NotImage, Unreadable };

// Appends the images under `root` to *files, and every file or folder that
// could not be read (permissions, a path longer than the system allows)
// with its failure. Links to files are followed, links to folders are not,
// and a folder reached twice (a bind mount) is walked once, so no walk runs
// in a loop.
void walk_folder(const std::string& root,
                 const std::function<FileKind(const std::string&)>& is_image,
                 std::vector<WalkedFile>* files, PassedOver* passed_over);
