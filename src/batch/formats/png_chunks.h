// SPDX-License-Identifier: GPL-3.0-or-later
// A PNG's chunks, walked from its signature: the one chunk walker every PNG
// concern here uses (is the file whole, its XMP), and the writer of a chunk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "batch/formats/byte_source.h"

constexpr char PNG_SIGNATURE[] = "\x89PNG\r\n\x1a\n";
constexpr size_t PNG_SIGNATURE_SIZE = 8;

struct PngChunk {
  uint64_t at = 0;  // where its length field starts
  uint32_t length = 0;
  std::string type;
  uint64_t data_at() const { return at + 8; }
  uint64_t end() const { return at + 12 + length; }
};

enum class PngWalk {
  Whole,    // every chunk lay inside the file, up to and with IEND
  Stopped,  // the visitor stopped it
  Damaged,  // not a PNG, a chunk cut short or (when checked) failing its CRC, or no IEND
};

// Calls `visit` for each chunk in order until it returns false. With
// `check_crc` every chunk's data is read, in pieces, and its CRC checked
// before it is visited.
PngWalk walk_png_chunks(const ByteSource& png, bool check_crc,
                        const std::function<bool(const PngChunk&)>& visit);

// A chunk as stored: length, type, data and CRC.
std::string png_chunk_bytes(const std::string& type, const std::string& data);
