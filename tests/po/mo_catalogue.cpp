// SPDX-License-Identifier: GPL-3.0-or-later
#include "mo_catalogue.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr uint32_t MO_MAGIC = 0x950412de;

// A little-endian 32-bit word at `at`, or 0 past the end.
uint32_t word_at(const std::string& bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0;
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The string a table entry (length, offset) at `entry` points to.
std::string string_at(const std::string& bytes, size_t entry) {
  const uint32_t length = word_at(bytes, entry), offset = word_at(bytes, entry + 4);
  if (size_t(offset) + length > bytes.size()) return "";
  return bytes.substr(offset, length);
}

}  // namespace

MoCatalogue read_mo_catalogue(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  MoCatalogue catalogue;
  // The catalogues GIMP and we ship are little-endian, as msgfmt writes them here.
  if (word_at(bytes, 0) != MO_MAGIC) return catalogue;
  const uint32_t count = word_at(bytes, 8), ids = word_at(bytes, 12),
                 translations = word_at(bytes, 16);
  for (uint32_t i = 0; i < count; ++i) {
    const std::string translation = string_at(bytes, translations + 8 * i);
    // Plural forms follow the first after a NUL: the first is the one a menu shows.
    catalogue[string_at(bytes, ids + 8 * i)] =
        translation.substr(0, std::strlen(translation.c_str()));
  }
  return catalogue;
}

std::string shown_text(const MoCatalogue& catalogue, const std::string& context,
                       const std::string& id) {
  const std::string key = context.empty() ? id : context + '\004' + id;
  const auto found = catalogue.find(key);
  if (found != catalogue.end() && !found->second.empty()) return found->second;
  // A plural id keys on the singular with the plural after a NUL: not ours.
  return id;
}
