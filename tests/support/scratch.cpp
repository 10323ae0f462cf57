// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Reads whole files, makes temporary folders and sorts the result lines of test scripts by key.
// read_emitted goes through read_file, so an unreadable file gives an empty map, for which
// first_emitted answers "<missing>".
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::string make_temp_dir(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern itself becomes the new folder's path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  return pattern;
}

std::map<std::string, std::vector<std::string>> read_emitted(const std::string& path) {
  std::map<std::string, std::vector<std::string>> emitted;
  std::istringstream lines(read_file(path));
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.find(' ');
    // The line "size 3 4" is filed under "size" as "3 4". A line without a space is all key, and
    // repeated keys keep their values in file order.
    emitted[line.substr(0, space)].push_back(space == std::string::npos ? ""
                                                                        : line.substr(space + 1));
  }
  return emitted;
}

std::string first_emitted(const std::map<std::string, std::vector<std::string>>& emitted,
                          const std::string& key) {
  const auto found = emitted.find(key);
  return found == emitted.end() || found->second.empty() ? "<missing>" : found->second[0];
}
