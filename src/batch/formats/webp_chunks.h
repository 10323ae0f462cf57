// SPDX-License-Identifier: GPL-3.0-or-later
// A WebP's RIFF chunks: "RIFF", the size, "WEBP", then chunks of four
// letters, a little-endian size and the data padded to an even length. The
// one chunk walker every WebP concern here uses, and the writer of a chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/formats/byte_source.h"

struct RiffChunk {
  uint64_t at = 0;
  std::string fourcc;
  uint32_t size = 0;
  uint64_t data_at() const { return at + 8; }
  uint64_t end() const { return at + 8 + size + (size & 1); }
};

// The chunks inside the RIFF; false when it is not a WebP, or a chunk or
// the RIFF itself reaches past the end of the file.
bool webp_chunks(const ByteSource& webp, std::vector<RiffChunk>* chunks);

std::string riff_chunk_bytes(const std::string& fourcc, const std::string& data);
