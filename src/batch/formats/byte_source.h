// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a file, or of a string in memory, at any offset: a reader
// that needs a TIFF's last directory or an XCF's properties reads just those,
// however large the file is, and the same reader serves a result still in
// memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct ByteSource {
  uint64_t size = 0;
  // Exactly `count` bytes from `at` into *bytes; false when they are not
  // all there or cannot be read.
  std::function<bool(uint64_t at, size_t count, std::string* bytes)> read;
};

// `data` must outlive the source.
ByteSource memory_source(std::string_view data);

// The file at `path` (links followed) as it is now; false with the reason
// when it cannot be opened. The file stays open while a copy of the source
// lives.
bool file_source(const std::string& path, ByteSource* source, std::string* why);

// The same over a descriptor the caller keeps open.
ByteSource descriptor_source(int fd);

// Up to `limit` bytes from the start.
std::string source_start(const ByteSource& source, size_t limit);
