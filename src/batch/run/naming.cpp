// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/naming.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Split "dir/name.ext" into "dir/", "name" and ".ext"; a leading dot starts
// a name, not an extension.
void split(const std::string& path, std::string* dir, std::string* stem, std::string* ext) {
  const size_t slash = path.find_last_of('/');
  *dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last dot splits the name: "a.tar.gz" gives "a.tar" and ".gz".
  const size_t dot = base.find_last_of('.');
  if (dot == std::string::npos || dot == 0) {
    *stem = base;
    ext->clear();
  } else {
    *stem = base.substr(0, dot);
    *ext = base.substr(dot);
  }
}

}  // namespace

std::string output_path(const std::string& input, const BatchOptions& options,
                        const std::string& subfolder) {
  if (options.in_place) return input;
  std::string dir, stem, ext;
  split(input, &dir, &stem, &ext);
  // The input's own folder is dropped here, and only `subfolder` keeps the structure:
  // "photos/a/x.jpg" with output folder "warm", subfolder "a/" and an empty suffix gives
  // "warm/a/x.jpg".
  if (!options.output_dir.empty()) {
    dir = options.output_dir;
    if (dir.back() != '/') dir += '/';
    dir += subfolder;
  }
  return dir + stem + options.suffix + ext;
}

std::string printable(const std::string& name) {
  std::string out;
  const auto escape = [&out](unsigned char c) {
    // An escape is four characters and the terminator, so eight bytes are enough.
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", c);
    out += text;
  };
  for (size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7f) {
      escape(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Accept well-formed UTF-8 sequences whole; escape anything else.
    const size_t length = c >= 0xf0 && c < 0xf5   ? 4
                          : c >= 0xe0 && c < 0xf0 ? 3
                          : c >= 0xc2 && c < 0xe0 ? 2
                                                  : 0;
    // A sequence cut off by the end of the name is refused here, before the loop reads its later
    // bytes.
    bool valid = length > 0 && i + length <= name.size();
    for (size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(name[i + k]) & 0xc0) == 0x80;
    if (valid) {
      out += name.substr(i, length);
      i += length;
    } else {
      // Only this one byte is escaped, and the next is judged afresh: the bytes C3 28 come out as
      // \xC3 followed by "(".
      escape(c);
      ++i;
    }
  }
  return out;
}
