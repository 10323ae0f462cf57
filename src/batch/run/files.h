// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system side of the batch command: reading, linking and moving
// files whatever their names are.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// The folder a path is in ("." for a bare name).
std::string folder_of(const std::string& path);

// A key that is the same for two paths naming the same file (or the same
// not-yet-existing file in the same folder).
std::string file_identity(const std::string& path);

// What tells one version of a file from the next: a file saved again, or
// another renamed over its name, gets another stamp.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified = {};
};

// The stamp of the file a path names, links followed.
FileStamp stamp_of(const std::string& path);
bool same_version(const FileStamp& earlier, const FileStamp& later);

// Reads up to `capacity` bytes from the start of a regular file.
bool read_head(const std::string& path, unsigned char* head, size_t capacity, size_t* size,
               std::string* why);

// Up to `limit` bytes from the start of a file, all of it by default; empty
// when it cannot be read.
std::string read_start(const std::string& path, size_t limit = SIZE_MAX);

// Makes `link` a symbolic link to the absolute path of `target`.
bool link_to(const std::string& target, const std::string& link, std::string* why);

bool make_folders(const std::string& path, std::string* why);

// True when no folder of `subfolder` ("a/b/") below `root` is a symbolic
// link (those not made yet are none); else false with which one is.
bool no_link_below(const std::string& root, const std::string& subfolder, std::string* why);

// A new private folder whose path is safe to quote in a script.
std::string make_work_dir(std::string* why);
void remove_work_dir(const std::string& path);

// Reads a whole small file that its writer has finished: one ending in a
// line break. False while it is missing or still being written.
bool read_small_file(const std::string& path, std::string* text, size_t limit = 4096);

// The file a path names once symbolic links are followed ("" if none).
std::string link_target(const std::string& path);

// Gives the descriptor's file the mode (and, for root, the owner) of `model`;
// without a model, the mode a new file gets under the umask.
bool copy_attributes(int fd, const std::string& model, std::string* why);

// True when a file can be made in the folder that will hold `final_path`.
bool folder_writable(const std::string& final_path, std::string* why);

// Flushes a finished result to the disk before it is given its name.
bool finish_file(int fd, std::string* why);

// The reason for an errno as a user reads it: ENOSPC says "no space left".
std::string errno_text(int error);

// Appends `data` to the descriptor.
bool write_all(int fd, const std::string& data, std::string* why);

// Appends the whole of `from` to the descriptor.
bool copy_to_fd(const std::string& from, int fd, std::string* why);
