// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/tiff_xmp.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Reads and writes the XMP of a classic TIFF held in a string; a BigTIFF fails the header check.
// Both directions start from first_directory, which settles the byte order and copies the entries
// raw. Writing appends the packet and a new directory, then points the header at it, so offsets
// already in the file stay valid. An empty string stands for failure and, when reading, also for
// no XMP.
constexpr uint16_t TAG_XMP = 700;
constexpr uint16_t TYPE_BYTE = 1;
constexpr uint16_t TYPE_UNDEFINED = 7;
constexpr size_t ENTRY_SIZE = 12;

// A classic TIFF's byte order, and the words read and written in it.
struct Order {
  bool little = true;

  // Takes the most significant byte first, so little-endian data is walked from its end: 2C 01
  // gives 0x012C, or 300. The caller must have checked that the bytes exist.
  uint32_t read(const std::string& data, size_t at, int size) const {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
      const uint32_t byte =
          static_cast<unsigned char>(data[at + size_t(little ? size - 1 - i : i)]);
      value = value << 8 | byte;
    }
    return value;
  }
  std::string bytes(uint32_t value, int size) const {
    std::string out(size_t(size), '\0');
    for (int i = 0; i < size; ++i)
      out[size_t(little ? i : size - 1 - i)] = char((value >> (8 * i)) & 0xff);
    return out;
  }
};

struct Directory {
  Order order;
  std::vector<std::string> entries;  // 12 bytes each, as stored
  uint32_t next = 0;                 // the next image's directory
};

bool first_directory(const std::string& tiff, Directory* directory) {
  if (tiff.size() < 8) return false;
  // The explicit length 4 is needed because the signatures contain a zero byte, where a plain C
  // string would end.
  if (tiff.compare(0, 4, "II*\0", 4) == 0)
    directory->order.little = true;
  else if (tiff.compare(0, 4, "MM\0*", 4) == 0)
    directory->order.little = false;
  else
    return false;
  const Order& order = directory->order;
  const size_t at = order.read(tiff, 4, 4);
  if (at < 8 || at + 2 > tiff.size()) return false;
  const size_t count = order.read(tiff, at, 2);
  // A 2-byte count, the entries and a 4-byte next offset must all fit: 10 entries take 2 + 120 + 4
  // = 126 bytes.
  if (at + 2 + count * ENTRY_SIZE + 4 > tiff.size()) return false;
  for (size_t i = 0; i < count; ++i)
    directory->entries.push_back(tiff.substr(at + 2 + i * ENTRY_SIZE, ENTRY_SIZE));
  directory->next = order.read(tiff, at + 2 + count * ENTRY_SIZE, 4);
  return true;
}

uint16_t tag_of(const Order& order, const std::string& entry) {
  return uint16_t(order.read(entry, 0, 2));
}

}  // namespace

std::string xmp_in_tiff(const std::string& tiff) {
  Directory directory;
  if (!first_directory(tiff, &directory)) return "";
  const Order& order = directory.order;
  for (const std::string& entry : directory.entries) {
    const uint32_t type = order.read(entry, 2, 2);
    // An XMP tag of another type is passed over and the search goes on.
    if (tag_of(order, entry) != TAG_XMP || (type != TYPE_BYTE && type != TYPE_UNDEFINED)) continue;
    const size_t count = order.read(entry, 4, 4);
    if (count <= 4) return entry.substr(8, count);
    const size_t at = order.read(entry, 8, 4);
    // Comparing with the space left after `at` avoids a sum that could overflow.
    return at <= tiff.size() && count <= tiff.size() - at ? tiff.substr(at, count) : "";
  }
  return "";
}

std::string tiff_with_xmp(const std::string& tiff, const std::string& packet) {
  Directory directory;
  // A packet of 4 bytes or fewer would belong inside the entry, but the entry built below always
  // stores an offset.
  if (!first_directory(tiff, &directory) || packet.size() <= 4) return "";
  const Order& order = directory.order;
  std::string out = tiff;
  if (out.size() % 2) out += '\0';  // offsets are word-aligned
  const size_t packet_at = out.size();
  out += packet;
  if (out.size() % 2) out += '\0';
  const size_t directory_at = out.size();
  std::vector<std::string> entries;
  // Only the old XMP entry goes; its packet stays in the file with this directory no longer
  // pointing to it.
  for (const std::string& entry : directory.entries)
    if (tag_of(order, entry) != TAG_XMP) entries.push_back(entry);
  entries.push_back(order.bytes(TAG_XMP, 2) + order.bytes(TYPE_BYTE, 2) +
                    order.bytes(uint32_t(packet.size()), 4) + order.bytes(uint32_t(packet_at), 4));
  // Readers expect the tags in ascending order.
  std::stable_sort(entries.begin(), entries.end(), [&](const std::string& a, const std::string& b) {
    return tag_of(order, a) < tag_of(order, b);
  });
  out += order.bytes(uint32_t(entries.size()), 2);
  for (const std::string& entry : entries) out += entry;
  out += order.bytes(directory.next, 4);
  // Past this size the 32-bit casts above could have cut an offset short, so the result is thrown
  // away.
  if (out.size() > UINT32_MAX) return "";
  out.replace(4, 4, order.bytes(uint32_t(directory_at), 4));
  return out;
}
