// SPDX-License-Identifier: GPL-3.0-or-later
// A TIFF's header and image directories, classic and BigTIFF, in either
// byte order: the one directory reader every TIFF concern here uses (how it
// was compressed, its XMP), and the writer of a replacement directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/formats/byte_order.h"
#include "batch/formats/byte_source.h"

struct TiffHeader {
  ByteOrder order = ByteOrder::Little;
  bool big = false;  // BigTIFF: 8-byte counts and offsets
  uint64_t first_directory = 0;

  int offset_width() const { return big ? 8 : 4; }
  int entry_size() const { return big ? 20 : 12; }
  int count_width() const { return big ? 8 : 2; }
};

struct TiffEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint64_t count = 0;
  std::string value;  // the value field as stored: 4 bytes (8 in BigTIFF)
};

struct TiffDirectory {
  uint64_t at = 0;
  std::vector<TiffEntry> entries;
  uint64_t next = 0;  // the next image's directory, 0 for none
};

constexpr uint16_t TIFF_TYPE_BYTE = 1;
constexpr uint16_t TIFF_TYPE_SHORT = 3;
constexpr uint16_t TIFF_TYPE_LONG = 4;
constexpr uint16_t TIFF_TYPE_UNDEFINED = 7;
constexpr uint16_t TIFF_TYPE_LONG8 = 16;

// False when the first bytes are not a TIFF's header.
bool read_tiff_header(const ByteSource& file, TiffHeader* header);

// The directory at `at`; false when it does not lie whole inside the file.
bool read_tiff_directory(const ByteSource& file, const TiffHeader& header, uint64_t at,
                         TiffDirectory* directory);

// The header and the first image's directory.
bool read_first_tiff_directory(const ByteSource& file, TiffHeader* header,
                               TiffDirectory* directory);

// The entry for `tag`, or nullptr.
const TiffEntry* find_tiff_entry(const TiffDirectory& directory, uint16_t tag);

// The first value of a SHORT, LONG or LONG8 entry (held in the entry).
uint64_t tiff_entry_number(const TiffHeader& header, const TiffEntry& entry);

// An entry's data, from the entry itself or from where it points; false
// when it is larger than `limit` or does not lie inside the file.
bool tiff_entry_data(const ByteSource& file, const TiffHeader& header, const TiffEntry& entry,
                     uint64_t limit, std::string* data);

// An entry of `count` bytes of `type` at `offset` (or held in the entry, as
// the format wants when they fit).
TiffEntry tiff_bytes_entry(const TiffHeader& header, uint16_t tag, uint16_t type,
                           const std::string& data, uint64_t offset);

// A directory as stored: its count, its entries in ascending tag order, and
// the offset of the next.
std::string tiff_directory_bytes(const TiffHeader& header, std::vector<TiffEntry> entries,
                                 uint64_t next);

// Where the header keeps the first directory's offset.
inline uint64_t tiff_first_directory_field(const TiffHeader& header) { return header.big ? 8 : 4; }
