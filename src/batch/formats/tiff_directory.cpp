// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/tiff_directory.h"

#include <algorithm>

namespace {

// A directory of more entries than this is not one a writer made.
constexpr uint64_t MOST_ENTRIES = 4096;

// The size of one value of each TIFF type; 0 for a type we do not know.
uint64_t type_size(uint16_t type) {
  // A 0 makes tiff_entry_data refuse the entry and tiff_entry_number return 0.
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
      return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
      return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
    case 13:  // IFD
      return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
    case 16:  // LONG8
    case 17:  // SLONG8
    case 18:  // IFD8
      return 8;
    default:
      return 0;
  }
}

}  // namespace

bool read_tiff_header(const ByteSource& file, TiffHeader* header) {
  std::string bytes;
  // Eight bytes hold a whole classic header; only the BigTIFF branch reads again, for 16.
  if (!file.read(0, 8, &bytes)) return false;
  if (bytes.compare(0, 2, "II") == 0)
    header->order = ByteOrder::Little;
  else if (bytes.compare(0, 2, "MM") == 0)
    header->order = ByteOrder::Big;
  else
    return false;
  const uint64_t version = number_at(bytes, 2, 2, header->order);
  if (version == 42) {
    header->big = false;
    header->first_directory = number_at(bytes, 4, 4, header->order);
    return true;
  }
  // BigTIFF: 43, an offset size of 8, a reserved 0, then an 8-byte offset.
  if (version != 43 || number_at(bytes, 4, 2, header->order) != 8 || !file.read(0, 16, &bytes))
    return false;
  header->big = true;
  header->first_directory = number_at(bytes, 8, 8, header->order);
  return true;
}

bool read_tiff_directory(const ByteSource& file, const TiffHeader& header, uint64_t at,
                         TiffDirectory* directory) {
  std::string bytes;
  const int count_width = header.count_width();
  // An offset below 8 would lie inside the header; this also refuses 0, which means no directory.
  if (at < 8 || !file.read(at, size_t(count_width), &bytes)) return false;
  const uint64_t count = number_at(bytes, 0, count_width, header.order);
  // Bounding the count first keeps the next read small: at most 4096 * 20 + 8 = 81928 bytes.
  if (count > MOST_ENTRIES) return false;
  const size_t entry_size = size_t(header.entry_size());
  const size_t value_width = size_t(header.offset_width());
  // One read takes the entries and the next offset behind them: 10 classic entries need 10 * 12 +
  // 4 = 124 bytes.
  if (!file.read(at + uint64_t(count_width), size_t(count) * entry_size + value_width, &bytes))
    return false;
  // Changed only after both reads succeed, so a failure leaves the old contents. `at` is a copy,
  // so a caller may pass this same directory's `next`, as the walk in whole_file.cpp does.
  directory->at = at;
  directory->entries.clear();
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = i * entry_size;
    TiffEntry read;
    read.tag = uint16_t(number_at(bytes, entry, 2, header.order));
    read.type = uint16_t(number_at(bytes, entry + 2, 2, header.order));
    read.count = number_at(bytes, entry + 4, header.big ? 8 : 4, header.order);
    // The value field ends the entry: it starts at byte 8 of 12, or 12 of 20 in BigTIFF. It stays
    // raw because type and count decide whether it is data or an offset.
    read.value = bytes.substr(entry + entry_size - value_width, value_width);
    directory->entries.push_back(read);
  }
  directory->next = number_at(bytes, size_t(count) * entry_size, int(value_width), header.order);
  return true;
}

bool read_first_tiff_directory(const ByteSource& file, TiffHeader* header,
                               TiffDirectory* directory) {
  // The header must be read first: it gives the byte order, the widths and the offset for the
  // second call.
  return read_tiff_header(file, header) &&
         read_tiff_directory(file, *header, header->first_directory, directory);
}

const TiffEntry* find_tiff_entry(const TiffDirectory& directory, uint16_t tag) {
  // The first match wins when a tag is repeated; the pointer lasts only while the directory's
  // entries are left unchanged.
  for (const TiffEntry& entry : directory.entries)
    if (entry.tag == tag) return &entry;
  return nullptr;
}

uint64_t tiff_entry_number(const TiffHeader& header, const TiffEntry& entry) {
  const uint64_t width = type_size(entry.type);
  if (width != 2 && width != 4 && width != 8) return 0;
  // An 8-byte value does not fit a classic 4-byte field, which then holds an offset, so the answer
  // is 0.
  if (width > entry.value.size()) return 0;
  // Small values sit at the start of the field in both byte orders. A big-endian SHORT 5 is stored
  // 00 05 00 00; reading all four bytes would give 327680.
  return number_at(entry.value, 0, int(width), header.order);
}

bool tiff_entry_data(const ByteSource& file, const TiffHeader& header, const TiffEntry& entry,
                     uint64_t limit, std::string* data) {
  const uint64_t size = type_size(entry.type);
  // Dividing the limit avoids overflow in count * size: a limit of 100 with 8-byte values allows a
  // count of 12.
  if (size == 0 || entry.count > limit / size) return false;
  const uint64_t bytes = entry.count * size;
  // Data that fits is held in the entry itself: 6 bytes are inline in BigTIFF but behind an offset
  // in a classic file.
  if (bytes <= entry.value.size()) {
    *data = entry.value.substr(0, size_t(bytes));
    return true;
  }
  const uint64_t at = number_at(entry.value, 0, header.offset_width(), header.order);
  return file.read(at, size_t(bytes), data);
}

TiffEntry tiff_bytes_entry(const TiffHeader& header, uint16_t tag, uint16_t type,
                           const std::string& data, uint64_t offset) {
  TiffEntry entry;
  entry.tag = tag;
  entry.type = type;
  // The count is in values, not bytes: 12 bytes of SHORT make 6. The max keeps an unknown type
  // from dividing by zero.
  entry.count = data.size() / std::max<uint64_t>(1, type_size(type));
  const size_t width = size_t(header.offset_width());
  // Short data is padded at its end and `offset` goes unused; otherwise the caller must place the
  // data at `offset`.
  if (data.size() <= width)
    entry.value = data + std::string(width - data.size(), '\0');
  else
    entry.value = number_bytes(offset, int(width), header.order);
  return entry;
}

// Sorting works on a by-value copy, so the caller's list keeps its order, and entries with equal
// tags stay as given. Each value must already have the header's width and byte order, since it is
// written as it is.
std::string tiff_directory_bytes(const TiffHeader& header, std::vector<TiffEntry> entries,
                                 uint64_t next) {
  // Readers expect the tags in ascending order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
  std::string out = number_bytes(entries.size(), header.count_width(), header.order);
  for (const TiffEntry& entry : entries)
    out += number_bytes(entry.tag, 2, header.order) + number_bytes(entry.type, 2, header.order) +
           number_bytes(entry.count, header.big ? 8 : 4, header.order) + entry.value;
  return out + number_bytes(next, header.offset_width(), header.order);
}
