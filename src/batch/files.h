// The file-system side of the batch command: reading, linking and moving
// files whatever their names are.
#pragma once

#include <cstddef>
#include <string>

// A key that is the same for two paths naming the same file (or the same
// not-yet-existing file in the same folder).
std::string file_identity(const std::string& path);

// Reads up to `capacity` bytes from the start of a regular file.
bool read_head(const std::string& path, unsigned char* head, size_t capacity, size_t* size,
               std::string* why);

// Makes `link` a symbolic link to the absolute path of `target`.
bool link_to(const std::string& target, const std::string& link, std::string* why);

bool make_folders(const std::string& path, std::string* why);

// A new private folder whose path is safe to quote in a script.
std::string make_work_dir(std::string* why);
void remove_work_dir(const std::string& path);

// Reads a whole small file that its writer has finished: one ending in a
// line break. False while it is missing or still being written.
bool read_small_file(const std::string& path, std::string* text, size_t limit = 4096);

// Moves `from` to `to`, replacing `to` in one step even across file systems.
bool move_file(const std::string& from, const std::string& to, std::string* why);
