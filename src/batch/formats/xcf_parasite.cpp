// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/xcf_parasite.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "batch/run/files.h"
#include "batch/record/xmp_record.h"

namespace {

// The file's first part, where the image properties are: "gimp xcf " and
// its version ("file" or "vNNN") with a NUL, width, height and base type,
// from version 4 on a precision, then the property list.
constexpr char XCF_MAGIC[] = "gimp xcf ";
constexpr size_t XCF_MAGIC_SIZE = sizeof XCF_MAGIC - 1;
constexpr size_t XCF_VERSION_END = XCF_MAGIC_SIZE + 5;
constexpr uint32_t PROP_END = 0;
constexpr uint32_t PROP_PARASITES = 21;
constexpr size_t XCF_HEAD_LIMIT = size_t{1} << 24;  // ICC profiles and comments fit

// Reads the big-endian words of an XCF, stopping at its end.
struct Reader {
  const std::string& xcf;
  size_t at;

  bool word(uint32_t* value) {
    if (at + 4 > xcf.size()) return false;
    *value = 0;
    for (int i = 0; i < 4; ++i) *value = *value << 8 | static_cast<unsigned char>(xcf[at++]);
    return true;
  }
  bool bytes(size_t count, std::string* value) {
    if (count > xcf.size() - at) return false;
    value->assign(xcf, at, count);
    at += count;
    return true;
  }
};

// Where the property list starts; 0 when `xcf` is not an XCF.
size_t image_properties(const std::string& xcf) {
  if (xcf.size() < XCF_VERSION_END || xcf.compare(0, XCF_MAGIC_SIZE, XCF_MAGIC) != 0 ||
      xcf[XCF_VERSION_END - 1] != '\0')
    return 0;
  const std::string version = xcf.substr(XCF_MAGIC_SIZE, 4);
  const int number = version == "file"   ? 0
                     : version[0] == 'v' ? std::atoi(version.c_str() + 1)
                                         : -1;
  if (number < 0) return 0;
  return XCF_VERSION_END + 12 + (number >= 4 ? 4 : 0);
}

// The parasite `name` among those in a PROP_PARASITES payload.
bool parasite_in(const std::string& payload, const std::string& name, std::string* data) {
  Reader read{payload, 0};
  uint32_t length = 0, flags = 0, size = 0;
  std::string found, value;
  while (read.at < payload.size()) {
    if (!read.word(&length) || !read.bytes(length, &found) || !read.word(&flags) ||
        !read.word(&size) || !read.bytes(size, &value))
      return false;
    if (length > 0 && found == name + '\0') {
      *data = value;
      return true;
    }
  }
  return false;
}

// The first part of the file at `path` when it starts as an XCF does;
// other files are left after their first bytes.
std::string xcf_head(const std::string& path) {
  const std::string magic = read_start(path, XCF_MAGIC_SIZE);
  if (magic != XCF_MAGIC) return magic;
  return read_start(path, XCF_HEAD_LIMIT);
}

}  // namespace

std::string parasite_text(const TemperatureVals& settings) {
  return shortest_decimal(settings.temperature) + " " + std::to_string(settings.angle) + " " +
         std::to_string(settings.exposure);
}

bool settings_of_parasite_text(const std::string& text, TemperatureVals* settings) {
  std::istringstream in(text.substr(0, text.find('\0')));
  in.imbue(std::locale::classic());
  TemperatureVals read = DEFAULT_VALS;
  if (!(in >> read.temperature >> read.angle >> read.exposure) || !(in >> std::ws).eof() ||
      !settings_in_range(read))
    return false;
  *settings = read;
  return true;
}

bool xcf_image_parasite(const std::string& xcf, const std::string& name, std::string* data) {
  Reader read{xcf, image_properties(xcf)};
  if (read.at == 0) return false;
  uint32_t type = 0, length = 0;
  std::string payload;
  while (read.word(&type) && read.word(&length) && read.bytes(length, &payload)) {
    if (type == PROP_END) return false;
    if (type == PROP_PARASITES && parasite_in(payload, name, data)) return true;
  }
  return false;
}

bool xcf_settings(const std::string& path, TemperatureVals* settings) {
  std::string data;
  return xcf_image_parasite(xcf_head(path), XCF_SETTINGS_PARASITE, &data) &&
         settings_of_parasite_text(data, settings);
}
