// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstdlib>

#include "batch/formats/byte_order.h"
#include "batch/formats/xcf_parasites.h"

namespace {

// "gimp xcf " and its version ("file" or "vNNN") with a NUL, then width,
// height and base type, from version 4 on a precision, then the property
// list: a type, a length and that many bytes each, up to PROP_END.
constexpr char XCF_MAGIC[] = "gimp xcf ";
constexpr size_t XCF_MAGIC_SIZE = sizeof XCF_MAGIC - 1;
constexpr size_t XCF_VERSION_END = XCF_MAGIC_SIZE + 5;
constexpr uint32_t PROP_END = 0;
constexpr uint32_t PROP_PARASITES = 21;

bool word(const ByteSource& xcf, uint64_t at, uint32_t* value) {
  std::string bytes;
  if (!xcf.read(at, 4, &bytes)) return false;
  *value = uint32_t(number_at(bytes, 0, 4, ByteOrder::Big));
  return true;
}

// Where the property list starts; 0 when it is not an XCF.
uint64_t image_properties(const ByteSource& xcf) {
  std::string head;
  if (!xcf.read(0, XCF_VERSION_END, &head) || head.compare(0, XCF_MAGIC_SIZE, XCF_MAGIC) != 0 ||
      head[XCF_VERSION_END - 1] != '\0')
    return 0;
  const std::string version = head.substr(XCF_MAGIC_SIZE, 4);
  const int number = version == "file"   ? 0
                     : version[0] == 'v' ? std::atoi(version.c_str() + 1)
                                         : -1;
  if (number < 0) return 0;
  return XCF_VERSION_END + 12 + (number >= 4 ? 4 : 0);
}

// The parasite `name` among those from `at` to `end`: a name's length (its
// NUL counted), the name, flags, a size and the data, one after another.
bool parasite_in(const ByteSource& xcf, uint64_t at, uint64_t end, const std::string& name,
                 size_t limit, std::string* data) {
  while (at < end) {
    uint32_t length = 0, flags = 0, size = 0;
    std::string found;
    if (!word(xcf, at, &length) || at + 4 + length + 8 > end ||
        (length == name.size() + 1 && !xcf.read(at + 4, length, &found)) ||
        !word(xcf, at + 4 + length, &flags) || !word(xcf, at + 8 + length, &size))
      return false;
    const uint64_t data_at = at + 12 + length;
    if (data_at + size > end) return false;
    if (found == name + '\0') return size <= limit && xcf.read(data_at, size, data);
    at = data_at + size;
  }
  return false;
}

}  // namespace

bool xcf_image_parasite(const ByteSource& xcf, const std::string& name, size_t limit,
                        std::string* data) {
  uint64_t at = image_properties(xcf);
  if (at == 0) return false;
  uint32_t type = 0, length = 0;
  while (word(xcf, at, &type) && word(xcf, at + 4, &length)) {
    const uint64_t payload = at + 8;
    if (type == PROP_END || payload + length > xcf.size) return false;
    if (type == PROP_PARASITES && parasite_in(xcf, payload, payload + length, name, limit, data))
      return true;
    at = payload + length;
  }
  return false;
}
